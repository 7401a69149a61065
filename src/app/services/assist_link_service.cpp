#include "app/services/assist_link_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include "app/services/auth_service.h"
#include "app/services/json_values.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"

namespace quorvane::app {
namespace {

constexpr int kOk = 200;
constexpr std::chrono::seconds kDefaultLifetime{900};
const QString kDeadLink = QStringLiteral("该一次性协助链接已使用或已过期");

HttpHeaders headersFor(const AuthService& auth, bool withBody) {
  HttpHeaders headers;
  if (withBody) headers.emplace_back("Content-Type", "application/json");
  if (!auth.token().isEmpty()) headers.emplace_back("Authorization", "Bearer " + auth.token().toUtf8());
  return headers;
}

HttpLimits limitOf(std::chrono::seconds each) {
  return {.connect = each, .response = each};
}

/// A revocation that the service refused, unless it no longer knows the link.
bool isRevoked(int status) {
  return (status >= 200 && status < 300) || status == 404 || status == 410;
}

QString defaultShareText(const QString& deviceName, const QString& webLink) {
  return QStringLiteral("我正在邀请你使用 Quorvane 远程协助「") + deviceName +
         QStringLiteral(
             "」\n点击下方链接直连，或复制整段文字打开 Quorvane "
             "即可自动连接（15分钟内有效，仅限单次使用）：\n") +
         webLink;
}

QClipboard* clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
             ? QGuiApplication::clipboard()
             : nullptr;
}

}  // namespace

AssistLinkService& AssistLinkService::instance() {
  static auto* service = new AssistLinkService(ServiceAddress::fromSettings(), QCoreApplication::instance());
  return *service;
}

AssistLinkService::AssistLinkService(ServiceAddress address, QObject* parent)
    : QObject(parent), address_(std::move(address)), http_(std::make_unique<HttpClient>(address_.caFile)) {}

AssistLinkService::~AssistLinkService() = default;

std::optional<QString> AssistLinkService::extractToken(const QString& text) {
  static const QRegularExpression link(
      QStringLiteral(R"((?:https?://[^\s/]+/join/|quorvane://join\?token=)([A-Za-z0-9_-]{12,64}))"));
  const QRegularExpressionMatch match = link.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

QString AssistLinkService::httpBaseFromSignaling(const QString& signalingUrl, const QString& fallback) {
  QString text = signalingUrl.trimmed();
  if (text.isEmpty()) return fallback;
  if (text.startsWith(QLatin1String("wss://"))) {
    text.replace(0, 6, QStringLiteral("https://"));
  } else if (text.startsWith(QLatin1String("ws://"))) {
    text.replace(0, 5, QStringLiteral("http://"));
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return fallback;
  QString base = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
  if (url.port() != -1 && url.port() != 80 && url.port() != 443) base += u':' + QString::number(url.port());
  return base;
}

Pending<AssistLinkRecord> AssistLinkService::createAssistLink(const AuthService& auth,
                                                              const QString& deviceId,
                                                              const QString& deviceName) {
  const Json body{{"device_id", deviceId.toStdString()},
                  {"device_name", deviceName.toStdString()},
                  {"require_confirm", false}};
  return http_
      ->send("POST", QUrl(address_.baseUrl + QStringLiteral("/api/v1/assist-links")), headersFor(auth, true),
             QByteArray::fromStdString(body.dump()), limitOf(kCreateLimit))
      .then(this, [this, deviceName](const HttpReply& reply) {
        const std::optional<Json> object = parseReplyObject(reply.body);
        if (reply.status != kOk) {
          const QString error = object ? jsonTrimmed(*object, "error") : QString();
          throw UserFacingError(error.isEmpty()
                                    ? QStringLiteral("服务端未启用协助链接接口 (HTTP %1)").arg(reply.status)
                                    : error);
        }
        if (!object) throw UserFacingError(http_failure::kUnreadable);
        if (!isJsonTrue(*object, "ok")) {
          const QString error = jsonText(*object, "error");
          throw UserFacingError(error.isEmpty() ? QStringLiteral("生成协助链接失败") : error);
        }
        const QString token = jsonText(*object, "token");
        const QString webLink = jsonText(*object, "url", address_.baseUrl + QStringLiteral("/join/") + token);
        const std::optional<qint64> expiresAt = jsonInteger(*object, "expires_at", -1);
        AssistLinkRecord record{
            .token = token,
            .shareText = jsonText(*object, "share_text", defaultShareText(deviceName, webLink)),
            .expiresAt = expiresAt && *expiresAt >= 0
                             ? QDateTime::fromSecsSinceEpoch(*expiresAt)
                             : QDateTime::currentDateTime().addSecs(kDefaultLifetime.count())};
        if (!token.isEmpty()) seenTokens_.insert(token);
        if (QClipboard* board = clipboard()) board->setText(record.shareText);
        return record;
      });
}

Pending<void> AssistLinkService::revokeAssistLink(const AuthService& auth, const QString& token) {
  return http_
      ->send("DELETE", QUrl(address_.baseUrl + QStringLiteral("/api/v1/assist-links/") + token),
             headersFor(auth, false), {}, limitOf(kRevokeLimit))
      .then([](const HttpReply& reply) {
        if (isRevoked(reply.status)) return;
        const std::optional<Json> object = parseReplyObject(reply.body);
        const QString error = object ? jsonTrimmed(*object, "error") : QString();
        throw UserFacingError(error.isEmpty() ? QStringLiteral("撤销协助链接失败 (HTTP %1)").arg(reply.status)
                                              : error);
      });
}

Pending<std::optional<AssistLinkMeta>> AssistLinkService::fetchMeta(const QString& token) {
  const QString base = httpBaseFromSignaling(address_.signalingUrl, address_.baseUrl);
  return http_
      ->send("GET", QUrl(base + QStringLiteral("/api/v1/assist-links/") + token + QStringLiteral("/meta")),
             {}, {}, limitOf(kMetaLimit))
      .then([](const HttpReply& reply) -> std::optional<AssistLinkMeta> {
        if (reply.status != kOk) return std::nullopt;
        const std::optional<Json> object = parseReplyObject(reply.body);
        if (!object || !jsonInteger(*object, "expires_at")) return std::nullopt;
        return AssistLinkMeta{.valid = isJsonTrue(*object, "valid"),
                              .deviceName = jsonText(*object, "device_name", QStringLiteral("远程电脑")),
                              .reason = jsonText(*object, "reason")};
      })
      .onFailed([](const std::exception&) { return std::optional<AssistLinkMeta>(); });
}

Pending<void> AssistLinkService::checkAndPrompt(AuthService& auth, AssistPrompter* context,
                                                const RemoteEngine& engine,
                                                const std::optional<QString>& explicitDeepLink,
                                                LocalStore& store) {
  if (prompting_ || context == nullptr) return readyPending();
  std::optional<QString> token = explicitDeepLink ? extractToken(*explicitDeepLink) : std::nullopt;
  const bool isExplicit = token.has_value();
  if (!isExplicit) {
    QClipboard* board = clipboard();
    if (board == nullptr) return readyPending();
    token = extractToken(board->text());
  }
  if (!token || token->isEmpty()) return readyPending();
  if (!isExplicit && seenTokens_.contains(*token)) return readyPending();
  // Held from here, not only from the dialog on: a second check while this one asks the service
  // would otherwise open a second dialog.
  prompting_ = true;
  return offer(auth, context, engine, *token, isExplicit, store)
      .onCanceled(this, [this] { prompting_ = false; })
      .onFailed(this, [this](const std::exception&) {
        prompting_ = false;
        throw;
      });
}

Pending<void> AssistLinkService::offer(AuthService& auth, QPointer<AssistPrompter> context,
                                       RemoteEngine engine, QString token, bool isExplicit,
                                       LocalStore& store) {
  const auto finish = [this] { prompting_ = false; };
  return fetchMeta(token)
      .then(this,
            [=, this, &auth, &store](const std::optional<AssistLinkMeta>& meta) -> Pending<void> {
              if (context.isNull() || !meta) {
                finish();
                return readyPending();
              }
              seenTokens_.insert(token);
              if (!meta->valid) {
                finish();
                if (isExplicit) context->showError(meta->reason.isEmpty() ? kDeadLink : meta->reason);
                return readyPending();
              }
              const QString text = QStringLiteral("检测到来自「") + meta->deviceName +
                                   QStringLiteral(
                                       "」的一次性协助链接，无需登录或密码即可直连（连接一次后自动永久失效）"
                                       "。\n\n是否立即连接？");
              const QString deviceName = meta->deviceName;
              return context->confirm(QStringLiteral("检测到一次性协助邀请"), text)
                  .then(this,
                        [=, this, &auth, &store](bool accepted) -> Pending<void> {
                          if (!accepted || context.isNull()) {
                            finish();
                            return readyPending();
                          }
                          const StreamConfig config = store.streamConfig();
                          return engine.connectP2p({}, {}, auth.token(), config, token)
                              .then(this,
                                    [=, this]() -> Pending<void> {
                                      if (context.isNull()) {
                                        finish();
                                        return readyPending();
                                      }
                                      return context
                                          ->openViewer(AssistViewerRequest{.displayName = deviceName,
                                                                           .streamConfig = config})
                                          .then(this, finish);
                                    })
                              .unwrap();
                        })
                  .unwrap();
            })
      .unwrap();
}

}  // namespace quorvane::app
