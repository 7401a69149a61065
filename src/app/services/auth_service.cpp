#include "app/services/auth_service.h"

#include <QLocale>
#include <QProcess>
#include <QSysInfo>

#include "app/services/local_store.h"
#include "app/services/log_delta.h"
#include "app/services/notice_rules.h"
#include "base/build_defaults.h"

namespace quorvane::app {
namespace {

constexpr int kFirstFailureStatus = 400;
constexpr qsizetype kMaxNicknameCodePoints = 24;
const QString kPlatform =
    QString::fromLatin1(kAppPlatform.data(), static_cast<qsizetype>(kAppPlatform.size()));
const QString kNotSignedIn = QStringLiteral("请先登录账号");

QString appVersion() {
  return QString::fromLatin1(kAppVersion.data(), static_cast<qsizetype>(kAppVersion.size()));
}
QString buildNumber() {
  return QString::number(kAppBuild);
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

bool isSignOutStatus(int status) {
  return status == 401 || status == 403;
}

bool launchWithXdgOpen(const QUrl& url) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

}  // namespace

AuthService::AuthService(LocalStore& store, AuthOptions options, QObject* parent)
    : QObject(parent),
      store_(store),
      options_(std::move(options)),
      notices_(std::make_unique<NoticeState>(NoticeState{.appVersion = appVersion()})),
      http_(std::make_unique<HttpClient>(options_.address.caFile)) {
  if (!options_.openUrl) options_.openUrl = launchWithXdgOpen;
}

AuthService::~AuthService() {
  // Requests still on their way fail as the client goes, and their handlers run at once: they find
  // every member alive, and tell no one, since what listens may be going too.
  blockSignals(true);
  http_.reset();
}

const std::optional<ServerPopup>& AuthService::popup() const {
  return notices_->popup;
}
const QList<PopupResource>& AuthService::popupResources() const {
  return notices_->resources;
}
const std::optional<AppVersionPolicy>& AuthService::versionPolicy() const {
  return notices_->policy;
}

QString AuthService::currentArch() {
  const QString arch = QSysInfo::buildCpuArchitecture().toLower();
  if (arch.contains(QLatin1String("arm64")) || arch.contains(QLatin1String("aarch64")))
    return QStringLiteral("arm64");
  if (arch.contains(QLatin1String("x64")) || arch.contains(QLatin1String("x86_64")))
    return QStringLiteral("x64");
  return QStringLiteral("unknown");
}

QString AuthService::currentLocale() {
  const QString name = QLocale::system().name();
  return name.isEmpty() || name == QLatin1String("C") ? QStringLiteral("zh_CN") : name;
}

QString AuthService::localDeviceName() {
  const QString name = QSysInfo::machineHostName();
  return name.isEmpty() ? kPlatform : name;
}

QString AuthService::logHeadLine() {
  return QStringLiteral("version=") + fullVersion() + QStringLiteral(" | platform=") + kPlatform;
}

QString AuthService::fullVersion() {
  return appVersion() + QStringLiteral(" (build ") + buildNumber() + u')';
}

Pending<Json> AuthService::requestJson(const QByteArray& method, const QString& path, const QString& bearer,
                                       const std::optional<Json>& body) {
  HttpHeaders headers{{"content-type", "application/json; charset=utf-8"},
                      {"X-Quorvane-Platform", kPlatform.toUtf8()},
                      {"X-Quorvane-Version", appVersion().toUtf8()}};
  if (!buildNumber().trimmed().isEmpty()) headers.append({"X-Quorvane-Build", buildNumber().toUtf8()});
  headers.append({"X-Quorvane-Arch", currentArch().toUtf8()});
  headers.append({"X-Quorvane-Locale", currentLocale().toUtf8()});
  if (!bearer.isEmpty()) headers.append({"authorization", "Bearer " + bearer.toUtf8()});
  const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
  return http_->send(method, QUrl(options_.address.baseUrl + path), headers, payload, options_.limits)
      .then([](const HttpReply& reply) {
        std::optional<Json> object = parseReplyObject(reply.body);
        if (reply.status >= kFirstFailureStatus) {
          QString message = object ? jsonText(*object, "error") : QString();
          if (message.isEmpty()) message = QStringLiteral("请求失败 (%1)").arg(reply.status);
          throw ApiHttpError(reply.status, message);
        }
        if (!object) throw UserFacingError(http_failure::kUnreadable);
        return std::move(*object);
      });
}

void AuthService::beginEpoch() {
  ++epoch_;
  devicesLoading_ = false;
}

Pending<void> AuthService::init() {
  token_ = store_.authToken();
  (void)fetchAppVersion();
  (void)fetchAppPopups();
  Pending<void> profile = token_.isEmpty() ? readyPending() : refreshProfile(true);
  return profile.then(this, [this] { emit changed(); });
}

void AuthService::applySessionPayload(const Json& payload) {
  std::optional<QList<PopupResource>> resources;
  if (const Json* list = jsonField(payload, "popups"); list != nullptr && list->is_array()) {
    resources = PopupResource::listFromJson(*list);
    if (!resources) throw UserFacingError(http_failure::kUnreadable);
  }
  const QString token = jsonField(payload, "token") != nullptr ? jsonText(payload, "token") : token_;
  if (const Json* user = jsonField(payload, "user"); user != nullptr && user->is_object()) {
    user_ = UserProfile::fromJson(*user);
  }
  const Json* popup = jsonField(payload, "popup");
  notices_->popup =
      popup != nullptr && popup->is_object() ? std::optional(ServerPopup::fromJson(*popup)) : std::nullopt;
  if (resources) notices_->resources = std::move(*resources);
  if (const Json* policy = jsonField(payload, "app_version"); policy != nullptr && policy->is_object()) {
    notices_->policy = AppVersionPolicy::fromJson(*policy);
  }
  if (token != token_) beginEpoch();
  token_ = token;
  store_.setAuthSession(token_, user_ ? user_->phone : store_.authPhone(),
                        user_ ? user_->nickname : store_.authNickname());
  emit changed();
  if (!token_.isEmpty()) (void)refreshAccountDevices();
}

Pending<void> AuthService::signIn(const QString& path, Json body) {
  emit changed();
  body["device_name"] = utf8(localDeviceName());
  body["platform"] = utf8(kPlatform);
  const quint64 epoch = epoch_;
  return requestJson("POST", path, {}, body)
      .then(this,
            [this, epoch](const Json& payload) {
              if (epoch == epoch_) applySessionPayload(payload);
              emit changed();
            })
      .onFailed(this, [this](const std::exception&) {
        emit changed();
        throw;
      });
}

Pending<void> AuthService::login(const QString& phone, const QString& password,
                                 const QString& captchaVerification) {
  Json body{{"phone", utf8(phone.trimmed())}, {"password", utf8(password)}};
  if (!captchaVerification.trimmed().isEmpty())
    body["captchaVerification"] = utf8(captchaVerification.trimmed());
  return signIn(QStringLiteral("/api/auth/login"), std::move(body));
}

Pending<void> AuthService::registerAccount(const QString& phone, const QString& password,
                                           const QString& nickname, const QString& captchaVerification) {
  Json body{{"phone", utf8(phone.trimmed())}, {"password", utf8(password)}};
  if (!nickname.trimmed().isEmpty()) body["nickname"] = utf8(nickname.trimmed());
  if (!captchaVerification.trimmed().isEmpty())
    body["captchaVerification"] = utf8(captchaVerification.trimmed());
  return signIn(QStringLiteral("/api/auth/register"), std::move(body));
}

Pending<void> AuthService::refreshProfile(bool silentOnNetworkError) {
  if (token_.isEmpty()) return readyPending();
  const quint64 epoch = epoch_;
  return requestJson("GET", QStringLiteral("/api/auth/me"), token_)
      .then(this,
            [this, epoch](const Json& payload) {
              if (epoch == epoch_) applySessionPayload(payload);
            })
      .onFailed(this, [this, epoch, silentOnNetworkError](const std::exception& error) {
        const auto* refused = dynamic_cast<const ApiHttpError*>(&error);
        if (refused != nullptr && isSignOutStatus(refused->statusCode())) {
          if (epoch == epoch_) clearSession();
          return;
        }
        if (!silentOnNetworkError) throw;
      });
}

void AuthService::clearSession() {
  beginEpoch();
  token_.clear();
  user_.reset();
  notices_->popup.reset();
  accountDevices_.clear();
  store_.setAuthSession({}, {}, {});
  emit changed();
}

Pending<void> AuthService::logout() {
  const QString token = token_;
  clearSession();
  if (!token.isEmpty()) {
    (void)requestJson("POST", QStringLiteral("/api/auth/logout"), token)
        .then([](const Json&) {})
        .onFailed([] {});
  }
  return readyPending();
}

Pending<void> AuthService::changePassword(const QString& oldPassword, const QString& newPassword) {
  if (token_.isEmpty()) return readyPending();
  const Json body{{"old_password", utf8(oldPassword)}, {"new_password", utf8(newPassword)}};
  return requestJson("POST", QStringLiteral("/api/auth/change-password"), token_, body).then([](const Json&) {
  });
}

Pending<void> AuthService::updateNickname(const QString& nickname) {
  const QString trimmed = nickname.trimmed();
  const qsizetype codePoints = trimmed.toUcs4().size();
  if (codePoints == 0 || codePoints > kMaxNicknameCodePoints) {
    return failedPending<void>(UserFacingError(QStringLiteral("昵称长度需在 1 到 24 个字符之间")));
  }
  if (token_.isEmpty()) return failedPending<void>(UserFacingError(kNotSignedIn));
  const quint64 epoch = epoch_;
  return requestJson("POST", QStringLiteral("/api/auth/profile"), token_, Json{{"nickname", utf8(trimmed)}})
      .then(this, [this, epoch](const Json& payload) {
        if (epoch == epoch_) applySessionPayload(payload);
      });
}

Pending<void> AuthService::refreshAccountDevices() {
  if (token_.isEmpty() || devicesLoading_) return readyPending();
  devicesLoading_ = true;
  emit changed();
  const quint64 epoch = epoch_;
  return requestJson("GET", QStringLiteral("/api/devices"), token_)
      .then(this,
            [this, epoch](const Json& reply) {
              if (epoch != epoch_) return;
              const Json* devices = jsonField(reply, "devices");
              if (devices != nullptr && devices->is_array()) {
                QList<AccountDevice> listed;
                for (const Json& entry : *devices) {
                  if (!entry.is_object()) continue;
                  std::optional<AccountDevice> device = AccountDevice::fromJson(entry);
                  if (!device) throw UserFacingError(http_failure::kUnreadable);
                  if (!device->deviceId.isEmpty()) listed.append(std::move(*device));
                }
                accountDevices_ = std::move(listed);
              }
              devicesLoading_ = false;
              emit changed();
            })
      .onFailed(this, [this, epoch](const std::exception&) {
        if (epoch != epoch_) return;
        devicesLoading_ = false;
        emit changed();
      });
}

Pending<void> AuthService::removeAccountDevice(const QString& deviceId) {
  if (token_.isEmpty() || deviceId.isEmpty()) return readyPending();
  const quint64 epoch = epoch_;
  return requestJson("POST", QStringLiteral("/api/devices/delete"), token_,
                     Json{{"device_id", utf8(deviceId)}})
      .then(this, [this, epoch, deviceId](const Json&) {
        if (epoch != epoch_) return;
        accountDevices_.removeIf(
            [&deviceId](const AccountDevice& device) { return device.deviceId == deviceId; });
        emit changed();
      });
}

Pending<void> AuthService::fetchAppVersion() {
  return requestJson("GET", QStringLiteral("/api/app/version"))
      .then(this,
            [this](const Json& reply) {
              if (reply.empty()) return;
              notices_->policy = AppVersionPolicy::fromJson(reply);
              emit changed();
            })
      .onFailed([](const std::exception&) {});
}

void AuthService::applyNotices(const Json& reply) {
  if (const Json* list = jsonField(reply, "popups"); list != nullptr && list->is_array()) {
    std::optional<QList<PopupResource>> resources = PopupResource::listFromJson(*list);
    if (!resources) return;
    notices_->resources = std::move(*resources);
  }
  if (const Json* policy = jsonField(reply, "app_version"); policy != nullptr && policy->is_object()) {
    notices_->policy = AppVersionPolicy::fromJson(*policy);
  }
  emit changed();
}

Pending<void> AuthService::fetchAppPopups() {
  const auto encoded = [](const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
  };
  QString query = QStringLiteral("platform=") + encoded(kPlatform) + QStringLiteral("&app_version=") +
                  encoded(appVersion());
  if (!buildNumber().trimmed().isEmpty()) query += QStringLiteral("&build_number=") + encoded(buildNumber());
  query += QStringLiteral("&arch=") + encoded(currentArch()) + QStringLiteral("&locale=") +
           encoded(currentLocale());
  return requestJson("GET", QStringLiteral("/api/app/popups?") + query, token_)
      .then(this, [this](const Json& reply) { applyNotices(reply); })
      .onFailed([](const std::exception&) {});
}

Pending<qint64> AuthService::uploadLogs(const QString& content, const QString& note, const QString& reason) {
  if (token_.isEmpty()) return failedPending<qint64>(UserFacingError(kNotSignedIn));
  QStringList secrets{token_, store_.hostPassword(), store_.lastPassword()};
  for (const SavedDevice& device : store_.devices()) secrets.append(device.password);
  QString text = redactSecrets(content, secrets).trimmed();
  if (text.isEmpty()) return failedPending<qint64>(UserFacingError(QStringLiteral("暂无可上传的运行日志")));
  if (text.size() > log_delta::kMaxUploadBytes) text = text.right(log_delta::kMaxUploadBytes);
  if (!text.startsWith(QLatin1String("version="))) text = logHeadLine() + u'\n' + text;
  QString noteText = note.trimmed();
  if (noteText.isEmpty()) {
    noteText = QStringLiteral("auto:") +
               (reason.trimmed().isEmpty() ? QStringLiteral("session_end") : reason.trimmed());
  }
  const Json body{{"platform", utf8(kPlatform)},
                  {"app_version", utf8(fullVersion())},
                  {"build_number", utf8(buildNumber())},
                  {"git_sha", std::string(kSourceRevision)},
                  {"note", utf8(noteText)},
                  {"incremental", true},
                  {"content", utf8(text)}};
  return requestJson("POST", QStringLiteral("/api/logs/upload"), token_, body).then([](const Json& reply) {
    return jsonCount(reply, "remaining_today").value_or(0);
  });
}

NoticeMemory AuthService::noticeMemory() const {
  NoticeMemory memory{.dismissedIds = store_.dismissedNotices(),
                      .dismissedUpdateVersion = store_.dismissedUpdateVersion()};
  for (const auto& [id, date] : store_.popupSeenDates()) {
    if (store_.isPopupSeenToday(id)) memory.seenToday.insert(id);
  }
  return memory;
}

std::optional<ServerPopup> AuthService::pendingPopup() const {
  const NoticeMemory memory = noticeMemory();
  return NoticeRules(*notices_, memory).pendingPopup();
}

QList<PopupResource> AuthService::pendingPopupResources() const {
  const NoticeMemory memory = noticeMemory();
  return NoticeRules(*notices_, memory).pendingResources();
}

bool AuthService::isPopupResourceEligible(const PopupResource& resource) const {
  const NoticeMemory memory = noticeMemory();
  return NoticeRules(*notices_, memory).isEligible(resource);
}

void AuthService::markPopupResourceHandled(const PopupResource& resource, bool closedByAction) {
  if (resource.kind == QLatin1String("force_update") || (resource.force && !resource.dismissible)) return;
  if (resource.kind == QLatin1String("soft_update")) {
    if (closedByAction) {
      markSoftUpdateHandledThisSession();
    } else if (notices_->policy && !notices_->policy->latestVersion.trimmed().isEmpty()) {
      store_.setDismissedUpdateVersion(notices_->policy->latestVersion.trimmed());
    }
    emit changed();
    return;
  }
  if (!resource.id.isEmpty()) {
    notices_->handledIds.insert(resource.id);
    if (!resource.force && resource.frequency == QLatin1String("once"))
      store_.markNoticeDismissed(resource.id);
    if (!resource.force && resource.frequency == QLatin1String("once_per_day"))
      store_.markPopupSeenToday(resource.id);
  }
  if (notices_->popup && notices_->popup->id == resource.id) notices_->popup.reset();
  emit changed();
}

void AuthService::markSoftUpdateHandledThisSession() {
  if (!notices_->policy) return;
  const QString latest = notices_->policy->latestVersion.trimmed();
  if (latest.isEmpty()) return;
  notices_->softUpdateHandledVersion = latest;
  emit changed();
}

bool AuthService::openExternalUrl(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  return options_.openUrl(parsed);
}

}  // namespace quorvane::app
