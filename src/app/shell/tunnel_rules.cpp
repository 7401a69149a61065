#include "app/shell/tunnel_rules.h"

namespace quorvane::app {

namespace {

/// A port text as a number; anything that is not a whole number counts as 0.
int portOf(const QString& text) {
  bool ok = false;
  const int port = text.trimmed().toInt(&ok);
  return ok ? port : 0;
}

bool isPort(int port) {
  return port >= TunnelRuleList::kMinPort && port <= TunnelRuleList::kMaxPort;
}

}  // namespace

TunnelRuleList::TunnelRuleList()
    : rules_{
          {.name = QStringLiteral("SSH 远程终端"),
           .protocol = QStringLiteral("tcp"),
           .localPort = 10022,
           .remotePort = 22},
          {.name = QStringLiteral("NAS Web 控制台"),
           .protocol = QStringLiteral("tcp"),
           .localPort = 15000,
           .remotePort = 5000},
      } {}

bool TunnelRuleList::add(const QString& name, const QString& protocol, const QString& localPort,
                         const QString& remotePort) {
  const int local = portOf(localPort);
  const int remote = portOf(remotePort);
  if (!isPort(local) || !isPort(remote)) return false;
  const QString chosen = protocol == QLatin1String("udp") ? QStringLiteral("udp") : QStringLiteral("tcp");
  const QString trimmed = name.trimmed();
  rules_.append({.name = trimmed.isEmpty() ? chosen + u':' + QString::number(remote) : trimmed,
                 .protocol = chosen,
                 .localPort = local,
                 .remotePort = remote});
  return true;
}

void TunnelRuleList::setEnabled(qsizetype index, bool enabled) {
  if (index >= 0 && index < rules_.size()) rules_[index].enabled = enabled;
}

void TunnelRuleList::remove(qsizetype index) {
  if (index >= 0 && index < rules_.size()) rules_.removeAt(index);
}

}  // namespace quorvane::app
