#include "app/shell/network_tab_view_model.h"

#include <QSysInfo>
#include <QVariantMap>

#include "app/services/auth_service.h"
#include "app/services/local_store.h"
#include "app/services/service_address.h"
#include "app/shell/mesh_rooms_api.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

const QString kRoomsPath = QStringLiteral("/api/mesh/networks");
const QString kJoinPath = QStringLiteral("/api/mesh/join-token");

std::unique_ptr<MeshRoomsApi> installedApi() {
  const ShellServices& services = ShellServices::current();
  const ServiceAddress address = services.serviceUrl.isEmpty()
                                     ? ServiceAddress::fromSettings()
                                     : ServiceAddress::at(services.serviceUrl, services.caFile);
  return std::make_unique<MeshRoomsApi>(address.signalingUrl, address.caFile);
}

bool isSuccess(const std::optional<Json>& reply) {
  return reply && isJsonTrue(*reply, "ok");
}

/// The reply's own "error", or `fallback` when there is none.
QString declineText(const std::optional<Json>& reply, const QString& fallback) {
  const QString error = reply ? jsonTrimmed(*reply, "error") : QString();
  return error.isEmpty() ? fallback : error;
}

}  // namespace

NetworkTabViewModel::NetworkTabViewModel(QObject* parent)
    : NetworkTabViewModel(*ShellServices::current().store, *ShellServices::current().auth, installedApi(),
                          parent) {}

NetworkTabViewModel::NetworkTabViewModel(LocalStore& store, AuthService& auth,
                                         std::unique_ptr<MeshRoomsApi> api, QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth), api_(std::move(api)) {
  connect(auth_, &AuthService::changed, this, &NetworkTabViewModel::changed);
  if (auth_->isLoggedIn()) loadMeshNetworks();
}

NetworkTabViewModel::~NetworkTabViewModel() {
  // Requests still on their way fail as the client goes, and their handlers run at once: they
  // must find every member alive and tell no one.
  blockSignals(true);
  api_.reset();
}

bool NetworkTabViewModel::signedIn() const {
  return auth_->isLoggedIn();
}

QString NetworkTabViewModel::meshState() const {
  if (!signedIn()) return QStringLiteral("signedOut");
  if (meshLoading_) return QStringLiteral("loading");
  if (meshError_) return QStringLiteral("error");
  return meshNetworks_.isEmpty() ? QStringLiteral("empty") : QStringLiteral("rooms");
}

QVariantList NetworkTabViewModel::meshNetworks() const {
  QVariantList list;
  for (const Json& room : meshNetworks_) {
    const Json* nodes = jsonField(room, "nodes");
    const qsizetype nodeCount =
        nodes != nullptr && nodes->is_array() ? static_cast<qsizetype>(nodes->size()) : 0;
    list.append(QVariantMap{
        {"name", jsonText(room, "name", QStringLiteral("未命名房间"))},
        {"detail", QStringLiteral("网段 ") + jsonText(room, "cidr", QStringLiteral("10.66.0.0/16")) +
                       QStringLiteral(" · 在线/已分配节点 ") + QString::number(nodeCount)},
    });
  }
  return list;
}

QString NetworkTabViewModel::joinBanner() const {
  if (virtualIp_.isEmpty()) return {};
  return QStringLiteral("已分配房间「") + joinedRoomName_ + QStringLiteral("」虚拟 IP：") + virtualIp_ +
         QStringLiteral("/16 · ") +
         (allowRelay_
              ? QStringLiteral("允许中继兜底 (≤") + QString::number(relayMaxMbps_) + QStringLiteral("Mbps)")
              : QStringLiteral("纯 P2P 直连模式"));
}

QVariantList NetworkTabViewModel::tunnelRules() const {
  QVariantList list;
  for (const TunnelRule& rule : tunnelRules_.rules()) {
    list.append(QVariantMap{
        {"name", rule.name},
        {"badge", rule.protocol.toUpper()},
        {"route", QStringLiteral("127.0.0.1:%1  →  Remote:%2").arg(rule.localPort).arg(rule.remotePort)},
        {"enabled", rule.enabled},
    });
  }
  return list;
}

void NetworkTabViewModel::loadMeshNetworks() {
  meshLoading_ = true;
  meshError_.reset();
  emit changed();
  api_->call(auth_->token(), "GET", kRoomsPath)
      .then(this,
            [this](const std::optional<Json>& reply) {
              const Json* networks = isSuccess(reply) ? jsonField(*reply, "networks") : nullptr;
              if (networks != nullptr && networks->is_array()) {
                meshNetworks_.clear();
                for (const Json& entry : *networks) {
                  if (entry.is_object()) meshNetworks_.append(entry);
                }
              } else {
                // The last good list stays, hidden behind the error.
                meshError_ = declineText(reply, QStringLiteral("服务端暂未启用组网接口"));
              }
              meshLoading_ = false;
              emit changed();
            })
      .onFailed(this, [this](const std::exception& error) {
        meshError_ = QStringLiteral("查询组网房间失败：") + failureText(error, http_failure::kUnreachable);
        meshLoading_ = false;
        emit changed();
      });
}

void NetworkTabViewModel::createMeshRoom(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  api_->call(auth_->token(), "POST", kRoomsPath, Json{{"name", trimmed.toStdString()}})
      .then(this,
            [this](const std::optional<Json>& reply) {
              if (isSuccess(reply)) {
                loadMeshNetworks();
              } else {
                emit failed(declineText(reply, QStringLiteral("创建失败")));
              }
            })
      .onFailed(this, [this](const std::exception& error) {
        emit failed(QStringLiteral("创建失败：") + failureText(error, http_failure::kUnreachable));
      });
}

void NetworkTabViewModel::joinMeshRoom(int index) {
  if (index < 0 || index >= meshNetworks_.size()) return;
  const Json room = meshNetworks_[index];
  const std::optional<qint64> id = jsonInteger(room, "id", 0);
  if (!id || *id <= 0) return;
  const Json body{{"network_id", *id},
                  {"device_id", store_->hostDeviceId().toStdString()},
                  {"device_name", QSysInfo::machineHostName().toStdString()}};
  api_->call(auth_->token(), "POST", kJoinPath, body)
      .then(this,
            [this, room](const std::optional<Json>& reply) {
              if (!isSuccess(reply)) {
                emit failed(declineText(reply, QStringLiteral("加入失败")));
                return;
              }
              showJoined(room, *reply);
              loadMeshNetworks();
            })
      .onFailed(this, [this](const std::exception& error) {
        emit failed(QStringLiteral("加入失败：") + failureText(error, http_failure::kUnreachable));
      });
}

void NetworkTabViewModel::showJoined(const Json& room, const Json& reply) {
  virtualIp_ = jsonText(reply, "virtual_ip");
  allowRelay_ = isJsonTrue(reply, "allow_relay");
  relayMaxMbps_ = jsonCount(reply, "relay_max_mbps").value_or(0);
  joinedRoomName_ = jsonText(room, "name");
  emit changed();
}

bool NetworkTabViewModel::addTunnelRule(const QString& name, const QString& protocol,
                                        const QString& localPort, const QString& remotePort) {
  if (!tunnelRules_.add(name, protocol, localPort, remotePort)) return false;
  emit changed();
  return true;
}

void NetworkTabViewModel::setTunnelRuleEnabled(int index, bool enabled) {
  tunnelRules_.setEnabled(index, enabled);
  emit changed();
}

void NetworkTabViewModel::removeTunnelRule(int index) {
  tunnelRules_.remove(index);
  emit changed();
}

}  // namespace quorvane::app
