#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>

namespace quorvane::app::design {

/// The design system's colour set, one per brightness, picked by role. A value; any thread.
class QuorvaneColors {
  Q_GADGET
  QML_VALUE_TYPE(quorvaneColors)
  QML_UNCREATABLE("The colour sets come from AppTheme.")

  Q_PROPERTY(QColor background MEMBER background CONSTANT)
  Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
  Q_PROPERTY(QColor surfaceAlt MEMBER surfaceAlt CONSTANT)
  Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
  Q_PROPERTY(QColor hairline MEMBER hairline CONSTANT)
  Q_PROPERTY(QColor border MEMBER border CONSTANT)
  Q_PROPERTY(QColor borderStrong MEMBER borderStrong CONSTANT)
  Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
  Q_PROPERTY(QColor textSoft MEMBER textSoft CONSTANT)
  Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
  Q_PROPERTY(QColor textHint MEMBER textHint CONSTANT)
  Q_PROPERTY(QColor textLabel MEMBER textLabel CONSTANT)
  Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
  Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
  Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
  Q_PROPERTY(QColor fillAccent MEMBER fillAccent CONSTANT)
  Q_PROPERTY(QColor borderAccent MEMBER borderAccent CONSTANT)
  Q_PROPERTY(QColor success MEMBER success CONSTANT)
  Q_PROPERTY(QColor error MEMBER error CONSTANT)
  Q_PROPERTY(QColor surfaceGlass MEMBER surfaceGlass CONSTANT)
  Q_PROPERTY(QColor selection MEMBER selection CONSTANT)
  Q_PROPERTY(QColor contrast MEMBER contrast CONSTANT)
  Q_PROPERTY(QColor paperWarm MEMBER paperWarm CONSTANT)
  Q_PROPERTY(QColor paperWarmDeep MEMBER paperWarmDeep CONSTANT)
  Q_PROPERTY(QColor tintSoft MEMBER tintSoft CONSTANT)
  Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
  Q_PROPERTY(QColor inkAlt MEMBER inkAlt CONSTANT)
  Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)

 public:
  QColor background;
  QColor surface;
  QColor surfaceAlt;
  QColor fill;
  QColor hairline;
  QColor border;
  QColor borderStrong;
  QColor textPrimary;
  QColor textSoft;
  QColor textSecondary;
  QColor textHint;
  QColor textLabel;
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor fillAccent;
  QColor borderAccent;
  QColor success;
  QColor error;
  QColor surfaceGlass;
  QColor selection;
  QColor contrast;
  QColor paperWarm;
  QColor paperWarmDeep;
  QColor tintSoft;
  QColor warning;
  QColor inkAlt;
  QColor onSecondary;

  static constexpr int kCount = 28;

  [[nodiscard]] static const QuorvaneColors& dark();
  [[nodiscard]] static const QuorvaneColors& light();

  /// Every colour moved channel by channel from this set towards `other` by `t` (0..1).
  [[nodiscard]] QuorvaneColors lerp(const QuorvaneColors& other, double t) const;

  /// The colours in their fixed order, for comparison and blending.
  [[nodiscard]] std::array<QColor*, kCount> members();
  [[nodiscard]] std::array<const QColor*, kCount> members() const;

  friend bool operator==(const QuorvaneColors& a, const QuorvaneColors& b);
};

/// The toolkit's colour interpolation: each ARGB channel moved linearly and rounded.
[[nodiscard]] QColor lerpColor(const QColor& a, const QColor& b, double t);

}  // namespace quorvane::app::design
