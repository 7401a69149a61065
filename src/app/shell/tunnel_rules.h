#pragma once

#include <QList>
#include <QString>

namespace quorvane::app {

/// One port tunnel rule: a local port on 127.0.0.1 paired with a port on the target host.
struct TunnelRule {
  QString name;
  QString protocol;  ///< "tcp" or "udp".
  int localPort = 0;
  int remotePort = 0;
  bool enabled = false;
};

/// The Network tab's tunnel rules, kept only for as long as the tab is shown. Nothing listens on
/// or forwards a rule's ports: the list is what the user wrote, and its switches only record a
/// wish. Main thread.
class TunnelRuleList {
 public:
  static constexpr int kMinPort = 1;
  static constexpr int kMaxPort = 65535;

  /// Starts with the two default rules, both switched off.
  TunnelRuleList();

  [[nodiscard]] const QList<TunnelRule>& rules() const { return rules_; }

  /// Appends a rule, switched off, when both port texts are whole numbers from 1 to 65535; false,
  /// adding nothing, otherwise. A blank name becomes the protocol, a colon and the target port.
  /// A protocol other than "udp" counts as "tcp".
  bool add(const QString& name, const QString& protocol, const QString& localPort, const QString& remotePort);
  /// Out-of-range positions are ignored.
  void setEnabled(qsizetype index, bool enabled);
  void remove(qsizetype index);

 private:
  QList<TunnelRule> rules_;
};

}  // namespace quorvane::app
