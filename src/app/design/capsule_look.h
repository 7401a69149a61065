#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QVariantMap>

namespace quorvane::app::design {

/// The session capsule's modes.
namespace QvSessionCapsuleMode {
Q_NAMESPACE
QML_ELEMENT
enum Mode { Idle, Connecting, LiveCompact, Error };
Q_ENUM_NS(Mode)
}  // namespace QvSessionCapsuleMode

/// What the session capsule looks like in each mode: padding, pill colours, content keys, the live
/// colours and the flight's cross-fade. Stateless.
class QvCapsuleLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  /// The shared-element tag of a device's capsule.
  Q_INVOKABLE [[nodiscard]] static QString heroTagFor(const QString& deviceCode);
  /// The shared-element tag of a device's wallpaper: its id as stored, not trimmed.
  Q_INVOKABLE [[nodiscard]] static QString wallpaperTagFor(const QString& deviceId);
  /// {horizontal, vertical}.
  Q_INVOKABLE [[nodiscard]] static QVariantMap padding(int mode, bool hasRows);
  /// {fill, border} of the pill in the idle, connecting and error modes.
  Q_INVOKABLE [[nodiscard]] static QVariantMap pill(int mode, bool online);
  /// Only a new key cross-fades the content.
  Q_INVOKABLE [[nodiscard]] static QString contentKey(int mode, bool online, const QString& idleLabel,
                                                      const QString& status, bool expanded, bool hasLeading,
                                                      bool hasTrailing);
  Q_INVOKABLE [[nodiscard]] static QString idleLabel(bool online, const QString& given);
  Q_INVOKABLE [[nodiscard]] static QColor liveDotColor(bool isRelay);
  Q_INVOKABLE [[nodiscard]] static QColor metricsColor(bool isRelay, bool hasRows);
  Q_INVOKABLE [[nodiscard]] static bool showsSparkline(bool connected, int historyLength);
  /// {from, to}: how opaque the source and the destination content are at flight progress p.
  Q_INVOKABLE [[nodiscard]] static QVariantMap flightOpacities(double p);
};

}  // namespace quorvane::app::design
