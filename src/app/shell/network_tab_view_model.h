#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "app/services/json_values.h"
#include "app/shell/tunnel_rules.h"

namespace quorvane::app {

class AuthService;
class LocalStore;
class MeshRoomsApi;

/// The Network tab: the port tunnel rules, kept while the tab is shown, and the account's mesh
/// rooms, listed, made and joined through the account service. A joined room's virtual address is
/// only shown; nothing on this computer carries a room's or a rule's traffic. Made afresh on every
/// visit, so nothing outlives the tab. Main thread.
class NetworkTabViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString meshState READ meshState NOTIFY changed)
  Q_PROPERTY(QString meshError READ meshError NOTIFY changed)
  Q_PROPERTY(QVariantList meshNetworks READ meshNetworks NOTIFY changed)
  Q_PROPERTY(QString joinBanner READ joinBanner NOTIFY changed)
  Q_PROPERTY(QVariantList tunnelRules READ tunnelRules NOTIFY changed)

 public:
  /// Uses the installed services and the service's address that they name.
  explicit NetworkTabViewModel(QObject* parent = nullptr);
  NetworkTabViewModel(LocalStore& store, AuthService& auth, std::unique_ptr<MeshRoomsApi> api,
                      QObject* parent = nullptr);
  ~NetworkTabViewModel() override;

  [[nodiscard]] bool signedIn() const;
  /// What the room list shows: "signedOut", "loading", "error", "empty" or "rooms".
  [[nodiscard]] QString meshState() const;
  [[nodiscard]] QString meshError() const { return meshError_.value_or(QString()); }
  /// The rooms of the last good load, in the service's order. Each one: name, detail.
  [[nodiscard]] QVariantList meshNetworks() const;
  /// The joined room and its address, or "" before a join has succeeded.
  [[nodiscard]] QString joinBanner() const;
  /// Each one: name, badge, route, enabled.
  [[nodiscard]] QVariantList tunnelRules() const;

  Q_INVOKABLE void loadMeshNetworks();
  /// Leading and trailing blanks are dropped; a blank name sends nothing.
  Q_INVOKABLE void createMeshRoom(const QString& name);
  /// The room at `index` of `meshNetworks`. A room without a positive id sends nothing.
  Q_INVOKABLE void joinMeshRoom(int index);

  /// False, adding nothing, when a port is not a whole number from 1 to 65535.
  Q_INVOKABLE bool addTunnelRule(const QString& name, const QString& protocol, const QString& localPort,
                                 const QString& remotePort);
  Q_INVOKABLE void setTunnelRuleEnabled(int index, bool enabled);
  Q_INVOKABLE void removeTunnelRule(int index);

 signals:
  void changed();
  /// A request that failed, for an error toast.
  void failed(const QString& message);

 private:
  void showJoined(const Json& room, const Json& reply);

  LocalStore* store_;
  AuthService* auth_;
  std::unique_ptr<MeshRoomsApi> api_;
  TunnelRuleList tunnelRules_;
  bool meshLoading_ = false;
  std::optional<QString> meshError_;
  QList<Json> meshNetworks_;
  QString virtualIp_;
  bool allowRelay_ = false;
  qint64 relayMaxMbps_ = 0;
  QString joinedRoomName_;
};

}  // namespace quorvane::app
