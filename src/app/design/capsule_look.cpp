/*
 * Turns the session capsule's mode and flags into values that QML can bind: shared-element tags,
 * paddings, colours, a content key and fade opacities. Every result depends on the arguments
 * alone, so calls need no order. The mode arrives as a plain int, and the default branches serve
 * the live mode together with any number outside the enum.
 */
#include "app/design/capsule_look.h"

#include <algorithm>

namespace quorvane::app::design {

// Trimming makes " 42 " and "42" give the same tag, "qv_session_capsule_42"; shared-element tags
// must match exactly at both ends of a flight.
QString QvCapsuleLook::heroTagFor(const QString& deviceCode) {
  return QStringLiteral("qv_session_capsule_") + deviceCode.trimmed();
}

QString QvCapsuleLook::wallpaperTagFor(const QString& deviceId) {
  return QStringLiteral("device_wallpaper_") + deviceId;
}

QVariantMap QvCapsuleLook::padding(int mode, bool hasRows) {
  const auto of = [](double h, double v) { return QVariantMap{{"horizontal", h}, {"vertical", v}}; };
  switch (mode) {
    case QvSessionCapsuleMode::Idle:
      return of(20, 10);
    case QvSessionCapsuleMode::Connecting:
      return of(18, 12);
    case QvSessionCapsuleMode::Error:
      return of(16, 12);
    default:
      return of(10, hasRows ? 6 : 5);
  }
}

QVariantMap QvCapsuleLook::pill(int mode, bool online) {
  const auto of = [](QRgb fill, QRgb border) {
    // fromRgba keeps the alpha byte, while the QColor constructor that takes a QRgb would make
    // these translucent colours opaque.
    return QVariantMap{{"fill", QColor::fromRgba(fill)}, {"border", QColor::fromRgba(border)}};
  };
  switch (mode) {
    case QvSessionCapsuleMode::Connecting:
      return of(0xD8141418, 0x26FFFFFF);
    case QvSessionCapsuleMode::Error:
      return of(0xE8171316, 0x66EF4444);
    default:
      // Idle shares this branch with live. Online is black at 115/255 (about 45%) with the
      // brighter border; offline is a denser 0x8C (about 55%) with a fainter border.
      return online ? of(qRgba(0, 0, 0, 115), qRgba(255, 255, 255, 68)) : of(0x8C000000, 0x1EFFFFFF);
  }
}

// Each mode puts in its key only the inputs that should restart the fade. Connecting has a
// constant key, so a changing status does not fade there, whereas in the error mode each new
// status does.
QString QvCapsuleLook::contentKey(int mode, bool online, const QString& idleLabel, const QString& status,
                                  bool expanded, bool hasLeading, bool hasTrailing) {
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  switch (mode) {
    case QvSessionCapsuleMode::Idle:
      // The class name is needed because the parameter idleLabel hides the method. Using the
      // resolved label gives an empty label and its spelled-out default the same key.
      return QStringLiteral("idle_") + flag(online) + QStringLiteral("_") +
             QvCapsuleLook::idleLabel(online, idleLabel);
    case QvSessionCapsuleMode::Connecting:
      return QStringLiteral("connecting");
    case QvSessionCapsuleMode::Error:
      return QStringLiteral("error_") + status;
    default:
      return QStringLiteral("live_") + flag(expanded) + QStringLiteral("_") + flag(hasLeading) +
             QStringLiteral("_") + flag(hasTrailing);
  }
}

QString QvCapsuleLook::idleLabel(bool online, const QString& given) {
  if (!given.isEmpty()) return given;
  return online ? QStringLiteral("进入桌面") : QStringLiteral("设备离线");
}

QColor QvCapsuleLook::liveDotColor(bool isRelay) {
  return QColor::fromRgba(isRelay ? 0xFFF59E0B : 0xFF34D399);
}

QColor QvCapsuleLook::metricsColor(bool isRelay, bool hasRows) {
  if (isRelay) return QColor::fromRgba(0xFFFDE68A);
  return QColor::fromRgba(hasRows ? 0xFF34D399 : 0xFFE4E4E7);
}

bool QvCapsuleLook::showsSparkline(bool connected, int historyLength) {
  return connected && historyLength >= 2;
}

QVariantMap QvCapsuleLook::flightOpacities(double p) {
  const double progress = std::clamp(p, 0.0, 1.0);
  return {{"from", std::clamp(1 - progress / 0.45, 0.0, 1.0)},
          {"to", std::clamp((progress - 0.35) / 0.65, 0.0, 1.0)}};
}

}  // namespace quorvane::app::design
