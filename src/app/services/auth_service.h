#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/models/account_device.h"
#include "app/services/http_client.h"
#include "app/services/json_values.h"
#include "app/services/popup_records.h"
#include "app/services/service_address.h"
#include "app/services/user_profile.h"

namespace quorvane::app {

class LocalStore;
class NoticeRules;
struct NoticeMemory;
struct NoticeState;

/// The account service answered with a status of 400 or more. Its text is the service's own.
class ApiHttpError : public UserFacingError {
 public:
  ApiHttpError(int statusCode, const QString& message) : UserFacingError(message), statusCode_(statusCode) {}
  [[nodiscard]] int statusCode() const { return statusCode_; }

 private:
  int statusCode_;
};

/// How the client reaches the account service.
struct AuthOptions {
  static constexpr HttpLimits kLimits{.connect = std::chrono::seconds(8),
                                      .response = std::chrono::seconds(10)};

  ServiceAddress address = ServiceAddress::fromSettings();
  HttpLimits limits = kLimits;
  /// Opens a web address in the user's browser; true once that has started.
  std::function<bool(const QUrl&)> openUrl;
};

/// The one client of the account service and the holder of the account session: token, profile,
/// the account's computers, and the version policy and notices that replies carry. Emits `changed`
/// after every change. Main thread; lives for the whole process.
///
/// A reply to a request made for an earlier session (before a sign-out or another sign-in) is
/// dropped, so it cannot bring that session's state back.
class AuthService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
  Q_PROPERTY(bool devicesLoading READ devicesLoading NOTIFY changed)

 public:
  explicit AuthService(LocalStore& store, AuthOptions options = {}, QObject* parent = nullptr);
  ~AuthService() override;

  /// Start-up: takes the kept token, fetches the version policy and notices in the background and
  /// reads the profile. Never fails.
  Pending<void> init();

  [[nodiscard]] const ServiceAddress& address() const { return options_.address; }
  [[nodiscard]] const QString& token() const { return token_; }
  [[nodiscard]] const std::optional<UserProfile>& user() const { return user_; }
  [[nodiscard]] bool isLoggedIn() const { return !token_.isEmpty() && user_.has_value(); }
  [[nodiscard]] const QList<AccountDevice>& accountDevices() const { return accountDevices_; }
  [[nodiscard]] bool devicesLoading() const { return devicesLoading_; }
  [[nodiscard]] const std::optional<ServerPopup>& popup() const;
  [[nodiscard]] const QList<PopupResource>& popupResources() const;
  [[nodiscard]] const std::optional<AppVersionPolicy>& versionPolicy() const;

  Pending<void> login(const QString& phone, const QString& password, const QString& captchaVerification);
  /// Registration; named so because `register` is a word of the language.
  Pending<void> registerAccount(const QString& phone, const QString& password, const QString& nickname,
                                const QString& captchaVerification);
  /// Status 401 or 403 signs out without a failure; other failures are dropped when silent.
  Pending<void> refreshProfile(bool silentOnNetworkError = false);
  /// Signs out here at once, then tells the service in the background.
  Pending<void> logout();
  void clearSession();
  Pending<void> changePassword(const QString& oldPassword, const QString& newPassword);
  Pending<void> updateNickname(const QString& nickname);
  /// Never fails: the previous list stays.
  Pending<void> refreshAccountDevices();
  Pending<void> removeAccountDevice(const QString& deviceId);
  /// Never fail: the previous policy and notices stay.
  Pending<void> fetchAppVersion();
  Pending<void> fetchAppPopups();
  /// Sends log text, without any password or token in it; gives the uploads left today.
  Pending<qint64> uploadLogs(const QString& content, const QString& note, const QString& reason);

  [[nodiscard]] std::optional<ServerPopup> pendingPopup() const;
  [[nodiscard]] QList<PopupResource> pendingPopupResources() const;
  [[nodiscard]] bool isPopupResourceEligible(const PopupResource& resource) const;
  /// `closedByAction`: an action other than dismissing closed it.
  void markPopupResourceHandled(const PopupResource& resource, bool closedByAction);
  void markSoftUpdateHandledThisSession();
  /// Only http and https addresses are opened.
  bool openExternalUrl(const QString& url);

  /// One request to the account service: the reply's object, or `ApiHttpError` for a status of
  /// 400 or more, or the exchange's failure.
  Pending<Json> requestJson(const QByteArray& method, const QString& path, const QString& bearer = {},
                            const std::optional<Json>& body = std::nullopt);

  [[nodiscard]] static QString currentArch();
  [[nodiscard]] static QString currentLocale();
  [[nodiscard]] static QString localDeviceName();
  /// "2.7.2 (build 11)".
  [[nodiscard]] static QString fullVersion();
  /// "version=2.7.2 (build 11) | platform=linux", the first line of every log upload.
  [[nodiscard]] static QString logHeadLine();

 signals:
  void changed();

 private:
  Pending<void> signIn(const QString& path, Json body);
  /// Throws, changing nothing, when the payload cannot be used.
  void applySessionPayload(const Json& payload);
  void applyNotices(const Json& reply);
  [[nodiscard]] NoticeMemory noticeMemory() const;
  /// Starts a new session epoch: replies of requests made before it are dropped.
  void beginEpoch();

  LocalStore& store_;
  AuthOptions options_;
  std::unique_ptr<NoticeState> notices_;
  QString token_;
  std::optional<UserProfile> user_;
  QList<AccountDevice> accountDevices_;
  bool devicesLoading_ = false;
  quint64 epoch_ = 0;
  /// Last, so that it ends first: what it fails still finds the rest of the state.
  std::unique_ptr<HttpClient> http_;
};

}  // namespace quorvane::app
