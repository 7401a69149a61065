#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWindow>
#include <memory>

#include "app/design/quorvane_colors.h"

class QQmlEngine;
class QJSEngine;
class QScreen;
class QWindow;

namespace quorvane::platform {
class AppearanceSource;
}

namespace quorvane::app::design {

/// The app's one theme: the colour set of the effective brightness, the named font families and
/// the desktop's reduced-motion flag. A change of brightness blends the colours over 280 ms.
/// Main thread only.
class AppTheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(quorvane::app::design::QuorvaneColors colors READ colors NOTIFY colorsChanged)
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  Q_PROPERTY(int themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)
  Q_PROPERTY(bool underTest READ underTest CONSTANT)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
  Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
  Q_PROPERTY(double hairline READ hairline NOTIFY hairlineChanged)
  Q_PROPERTY(QColor barrierColor READ barrierColor NOTIFY darkChanged)

 public:
  enum ThemeMode { System = 0, Light = 1, Dark = 2 };
  Q_ENUM(ThemeMode)

  static constexpr int kBlendMs = 280;

  [[nodiscard]] static AppTheme& instance();
  static AppTheme* create(QQmlEngine*, QJSEngine*);

  [[nodiscard]] const QuorvaneColors& colors() const { return colors_; }
  [[nodiscard]] bool dark() const { return dark_; }
  [[nodiscard]] int themeMode() const { return mode_; }
  void setThemeMode(int mode);
  [[nodiscard]] bool reducedMotion() const { return reducedMotion_; }
  [[nodiscard]] bool underTest() const;
  [[nodiscard]] static QString fontFamily() { return QStringLiteral("MiSans"); }
  [[nodiscard]] static QString monoFamily() { return QStringLiteral("SF Mono"); }
  /// One physical pixel of the window that `followWindow` named (of the primary screen before).
  [[nodiscard]] double hairline() const { return hairline_; }
  /// Takes the hairline from this window's device pixel ratio from now on, also when the window
  /// moves to another screen or that screen's ratio changes.
  Q_INVOKABLE void followWindow(QWindow* window);
  [[nodiscard]] QColor barrierColor() const;
  [[nodiscard]] bool blending() const { return blend_.state() == QAbstractAnimation::Running; }

  /// The monospaced style for codes, numbers and metrics.
  Q_INVOKABLE [[nodiscard]] QFont monoStyle(double pixelSize, int weight = 400) const;
  /// The app's text font at a size and weight.
  Q_INVOKABLE [[nodiscard]] QFont textFont(double pixelSize, int weight = 400) const;
  Q_INVOKABLE [[nodiscard]] static QColor withAlpha(const QColor& color, double opacity);
  Q_INVOKABLE [[nodiscard]] static QColor mix(const QColor& a, const QColor& b, double t);

  /// What the desktop asks for; the source's changes arrive on this object's thread.
  void followDesktop(std::unique_ptr<platform::AppearanceSource> source);
  void setSystemDark(bool dark);
  void setReducedMotion(bool reduced);

 signals:
  void colorsChanged();
  void darkChanged();
  void themeModeChanged();
  void reducedMotionChanged();
  void hairlineChanged();

 private:
  AppTheme();
  ~AppTheme() override;
  void apply();
  void followScreen(QScreen* screen);
  void updateHairline();

  int mode_ = System;
  bool systemDark_ = false;
  bool dark_ = false;
  bool reducedMotion_ = false;
  QuorvaneColors colors_ = QuorvaneColors::light();
  QuorvaneColors blendFrom_;
  QVariantAnimation blend_;
  std::unique_ptr<platform::AppearanceSource> desktop_;
  QPointer<QWindow> window_;
  QMetaObject::Connection screenWatch_[2];
  double hairline_ = 0;
};

/// The design system's small text styles.
class QvTypography : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  Q_INVOKABLE [[nodiscard]] static QFont micro();
  Q_INVOKABLE [[nodiscard]] static QFont caption();
};

}  // namespace quorvane::app::design
