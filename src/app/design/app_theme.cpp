/*
 * Holds the theme state that the interface shares: dark or light, the current colours, reduced
 * motion and the hairline width. The chosen mode and the desktop's preference meet in `apply`,
 * which either sets the new palette directly or starts a blend whose ticks update `colors_`.
 * Separately, `followWindow` and `followScreen` choose what to watch, and `updateHairline` works
 * out the width from its pixel ratio. The setters return early when nothing changes, so signals go
 * out only for real changes.
 */
#include "app/design/app_theme.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

#include "app/design/squircle.h"
#include "platform/desktop_appearance.h"

namespace quorvane::app::design {
namespace {

/// The named families stand for fonts that this system carries.
void installFontFamilies() {
  QFont::insertSubstitutions(AppTheme::fontFamily(),
                             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
  QFont::insertSubstitutions(
      AppTheme::monoFamily(),
      {QStringLiteral("Cascadia Mono"), QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"),
       QStringLiteral("Consolas"), QStringLiteral("Roboto Mono"), AppTheme::fontFamily()});
}

/// Sizes are given in logical pixels, some of them fractional, which only a point size can hold.
void setPixels(QFont& font, double pixels) {
  // At 96 dots per inch, 10.5 pixels become 10.5 * 72 / 96 = 7.875 points, which the toolkit turns
  // back into 10.5 pixels when drawing.
  constexpr double kPointsPerInch = 72;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96;
  font.setPointSizeF(pixels * kPointsPerInch / dpi);
}

QFont::Weight weightOf(int weight) {
  return static_cast<QFont::Weight>(std::clamp(weight, 100, 900));
}

}  // namespace

AppTheme::AppTheme() {
  installFontFamilies();
  followScreen(QGuiApplication::primaryScreen());
  blend_.setDuration(kBlendMs);
  blend_.setEasingCurve(QEasingCurve::OutCubic);
  blend_.setStartValue(0.0);
  blend_.setEndValue(1.0);
  connect(&blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
    // The target is read from `dark_` at each tick, while `blendFrom_` stays fixed for the whole
    // blend.
    colors_ = blendFrom_.lerp(dark_ ? QuorvaneColors::dark() : QuorvaneColors::light(), t.toDouble());
    emit colorsChanged();
  });
}

AppTheme::~AppTheme() = default;

AppTheme& AppTheme::instance() {
  static auto* theme = new AppTheme();  // Lives as long as the process; engines share it.
  return *theme;
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*) {
  // Otherwise an engine could count the object as its own and delete it while C++ code or another
  // engine still uses it.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void AppTheme::setThemeMode(int mode) {
  // Numbers outside the range become the nearest mode, System or Dark.
  mode = std::clamp(mode, static_cast<int>(System), static_cast<int>(Dark));
  if (mode == mode_) return;
  mode_ = mode;
  emit themeModeChanged();
  apply();
}

void AppTheme::setSystemDark(bool dark) {
  if (dark == systemDark_) return;
  systemDark_ = dark;
  apply();
}

void AppTheme::setReducedMotion(bool reduced) {
  if (reduced == reducedMotion_) return;
  reducedMotion_ = reduced;
  emit reducedMotionChanged();
}

void AppTheme::apply() {
  // An explicit mode overrides the desktop. With Light chosen and a dark desktop this is false,
  // and a later change of the desktop's scheme has no visible effect.
  const bool dark = mode_ == Dark || (mode_ == System && systemDark_);
  if (dark == dark_) return;
  dark_ = dark;
  // Sent before the colours move, so a listener that reads them now still gets the old ones.
  emit darkChanged();
  // Stopping first matters for reduced motion too: a blend still running would overwrite the
  // colours set below.
  blend_.stop();
  const QuorvaneColors& target = dark ? QuorvaneColors::dark() : QuorvaneColors::light();
  if (reducedMotion_) {
    colors_ = target;
    emit colorsChanged();
    return;
  }
  // Starts from the colours shown now, not from a full palette, so switching back halfway through
  // a blend causes no jump.
  blendFrom_ = colors_;
  blend_.start();
}

bool AppTheme::underTest() const {
  return qEnvironmentVariableIsSet("QUORVANE_UNDER_TEST");
}

void AppTheme::followWindow(QWindow* window) {
  if (window == window_) return;
  // Without this, the earlier window's screen changes would go on moving the hairline.
  if (window_ != nullptr) disconnect(window_, nullptr, this, nullptr);
  window_ = window;
  if (window_ != nullptr) {
    connect(window_, &QWindow::screenChanged, this, &AppTheme::followScreen);
    connect(window_, &QObject::destroyed, this, [this] { followScreen(QGuiApplication::primaryScreen()); });
  }
  followScreen(window_ != nullptr ? window_->screen() : QGuiApplication::primaryScreen());
}

void AppTheme::followScreen(QScreen* screen) {
  // Drops the watches on the previous screen, so that at most one screen is followed. Connections
  // not yet made are simply ignored.
  for (QMetaObject::Connection& watch : screenWatch_) disconnect(watch);
  if (screen != nullptr) {
    // A screen's ratio changes with its resolution; the toolkit tells of it through the DPI.
    screenWatch_[0] = connect(screen, &QScreen::logicalDotsPerInchChanged, this, &AppTheme::updateHairline);
    screenWatch_[1] = connect(screen, &QScreen::physicalDotsPerInchChanged, this, &AppTheme::updateHairline);
  }
  // The new screen may have another ratio already, and no change signal will come for that.
  updateHairline();
}

void AppTheme::updateHairline() {
  // Stays empty when there is neither a window nor a screen, which leaves the choice of width to
  // `hairlineWidth`.
  std::optional<double> ratio;
  if (window_ != nullptr) {
    ratio = window_->devicePixelRatio();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    ratio = screen->devicePixelRatio();
  }
  const double width = hairlineWidth(ratio);
  if (width == hairline_) return;
  hairline_ = width;
  emit hairlineChanged();
}

QColor AppTheme::barrierColor() const {
  return withAlpha(Qt::black, dark_ ? 0.56 : 0.32);
}

QFont AppTheme::monoStyle(double pixelSize, int weight) const {
  QFont font(monoFamily());
  setPixels(font, pixelSize);
  font.setWeight(weightOf(weight));
  // Steers the toolkit to a fixed-width font if none of the named families is installed.
  font.setStyleHint(QFont::Monospace);
  return font;
}

QFont AppTheme::textFont(double pixelSize, int weight) const {
  QFont font(fontFamily());
  setPixels(font, pixelSize);
  font.setWeight(weightOf(weight));
  return font;
}

QColor AppTheme::withAlpha(const QColor& color, double opacity) {
  QColor result = color;
  // The opacity replaces the colour's own alpha and does not multiply it: a half-transparent
  // colour given 0.5 stays at 0.5, not 0.25.
  result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return result;
}

QColor AppTheme::mix(const QColor& a, const QColor& b, double t) {
  return lerpColor(a, b, t);
}

void AppTheme::followDesktop(std::unique_ptr<platform::AppearanceSource> source) {
  desktop_ = std::move(source);
  // A null source ends the following but keeps the last values taken from the desktop.
  if (!desktop_) return;
  const auto take = [this](platform::DesktopAppearance appearance) {
    setSystemDark(appearance.colorScheme == platform::ColorScheme::PreferDark);
    setReducedMotion(appearance.reducedMotion);
  };
  take(desktop_->current());
  desktop_->onChange([this, take](platform::DesktopAppearance appearance) {
    // Queued, so the setters and their signals run on the theme's thread whichever thread the
    // source reports from.
    QMetaObject::invokeMethod(
        this, [take, appearance] { take(appearance); }, Qt::QueuedConnection);
  });
}

QFont QvTypography::micro() {
  QFont font(AppTheme::fontFamily());
  setPixels(font, 10.5);
  font.setWeight(QFont::DemiBold);
  // Absolute spacing is measured in pixels, so unlike the size it needs no conversion to points.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return font;
}

QFont QvTypography::caption() {
  QFont font(AppTheme::fontFamily());
  setPixels(font, 12);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace quorvane::app::design
