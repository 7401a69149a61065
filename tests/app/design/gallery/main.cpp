// Shows every control of the design system in the light and the dark theme and saves a picture of
// each, then checks what a picture alone cannot show: every glyph present, no text cut off, the
// wallpaper fallbacks. Prints one line per finding; exits non-zero on any finding or QML warning.
#include <QtQml/qqmlextensionplugin.h>

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>

#include "app/design/app_theme.h"

// Pulls the statically linked QML module into the program; without it the linker may drop the
// plugin, and the import of Quorvane.Design would fail.
Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)

namespace {

// Raised only by report() and turned into the exit code at the end of main().
int findings = 0;
QtMessageHandler previous = nullptr;

// Flushed at once so that a line is not lost in the buffer if the program ends abruptly, as Qt
// does after a fatal message.
void report(const QString& line) {
  ++findings;
  std::printf("finding: %s\n", qPrintable(line));
  std::fflush(stdout);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
    // Either sign is enough: a place such as "Card.qml:12" in the text, or a logging category
    // starting with "qml". The category can be null. Since report() prints with printf and not
    // through Qt's logging, it cannot call this handler again.
    if (message.contains(QLatin1String(".qml:")) ||
        QLatin1String(context.category ? context.category : "").startsWith(QLatin1String("qml")))
      report(QStringLiteral("QML warning: ") + message);
  }
  // Messages are passed on whether or not they counted as a finding.
  if (previous != nullptr) previous(type, context, message);
}

// Makes a small gradient as a base64 PNG, so no image file is needed. The colours stay in range up
// to the last pixel: red reaches 40 + 63 * 3 = 229 and blue falls to 200 - 35 * 3 = 95. The
// middle, at 32 and 18, is 136, 120, 146.
QString samplePicture() {
  QImage picture(64, 36, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x * 3, 120, 200 - y * 3));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toBase64());
}

void checkTexts(QQuickItem* item) {
  // Matched by class name because QQuickText is not part of Qt's public API.
  if (item->inherits("QQuickText") && item->isVisible()) {
    const QString text = item->property("text").toString();
    const QFont font = item->property("font").value<QFont>();
    const QFontMetricsF metrics(font);
    // Whole code points, so that a character outside the basic plane is looked up once and not as
    // two surrogates. Spaces and control characters are left out, as they need no glyph.
    for (const char32_t character : text.toUcs4()) {
      if (character > 0x20 && !metrics.inFontUcs4(character))
        report(QStringLiteral("no glyph for U+%1 in \"%2\"")
                   .arg(static_cast<uint>(character), 4, 16, QLatin1Char('0'))
                   .arg(text));
    }
    const bool mayCut = item->property("elide").toInt() != 0 || item->property("wrapMode").toInt() != 0;
    const double width = item->width();
    if (!mayCut && width > 0 && item->property("contentWidth").toDouble() > width + 0.5)
      report(QStringLiteral("text cut off: \"%1\"").arg(text));
  }
  // Follows the visual tree, also below items that are not texts or are hidden themselves.
  for (QQuickItem* child : item->childItems()) checkTexts(child);
}

// The first wait lets animations run, as qWait processes events. The update then asks for a fresh
// frame and the second wait leaves time to draw it before a picture is taken.
void settle(QQuickWindow& window, int ms) {
  QTest::qWait(ms);
  window.update();
  QTest::qWait(50);
}

void printRect(QQuickItem* root, const char* name) {
  auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
  if (item == nullptr) {
    report(QStringLiteral("no item %1").arg(QLatin1String(name)));
    return;
  }
  // Scene coordinates, so the rectangle can be looked up in the saved picture. gallery_test.cpp
  // parses this line and expects whole numbers, hence the rounding.
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  std::printf("rect %s %.0f %.0f %.0f %.0f\n", name, r.x(), r.y(), r.width(), r.height());
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the application exists, so that code reading it during start-up already finds it.
  qputenv("QUORVANE_UNDER_TEST", "1");
  QGuiApplication application(argc, argv);
  // Installed before the engine loads anything, so warnings from loading count as well.
  previous = qInstallMessageHandler(onMessage);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  QDir().mkpath(out.path());

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
  auto* root = qobject_cast<QQuickItem*>(component.create());
  // Also null if the root is not a QQuickItem. The exit code 2 means the gallery could not be
  // shown, 1 that it was shown with findings.
  if (root == nullptr) {
    std::printf("finding: %s\n", qPrintable(component.errorString()));
    return 2;
  }
  root->setProperty("validWallpaper", samplePicture());
  QQuickWindow window;
  window.resize(1280, 900);
  // This sets only the visual parent; the object still has no owner, which is why main() deletes
  // it itself.
  root->setParentItem(window.contentItem());
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  std::printf("graphics %d\n", static_cast<int>(window.rendererInterface()->graphicsApi()));

  auto& theme = quorvane::app::design::AppTheme::instance();
  // The names become part of the picture file names, which gallery_test.cpp opens again.
  for (const auto& [mode, name] : {std::pair{1, "light"}, std::pair{2, "dark"}}) {
    theme.setThemeMode(mode);
    settle(window, 600);
    QMetaObject::invokeMethod(root, "showPopups");
    settle(window, 500);
    window.grabWindow().save(out.filePath(QStringLiteral("gallery-%1.png").arg(QLatin1String(name))));
    checkTexts(root);
    QMetaObject::invokeMethod(root, "openDialog");
    settle(window, 500);
    window.grabWindow().save(out.filePath(QStringLiteral("dialog-%1.png").arg(QLatin1String(name))));
    // The sheet is opened right after, so the next settle covers both the dialog leaving and the
    // sheet arriving.
    QTest::keyClick(&window, Qt::Key_Escape);
    QMetaObject::invokeMethod(root, "openSheet");
    settle(window, 500);
    window.grabWindow().save(out.filePath(QStringLiteral("sheet-%1.png").arg(QLatin1String(name))));
    QTest::keyClick(&window, Qt::Key_Escape);
    // Lets the sheet go before the next theme's first picture.
    settle(window, 400);
  }
  for (const char* name :
       {"stripes", "floatingGlass", "streamGlass", "wallpaperValid", "wallpaperBroken", "filledCard"})
    printRect(root, name);
  // 1 means the wallpaper shows its fallback; gallery_test.cpp expects 0 for the valid one and 1
  // for the other two.
  for (const char* name : {"wallpaperValid", "wallpaperBroken", "wallpaperOffline"}) {
    auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
    if (item != nullptr)
      std::printf("fallback %s %d\n", name, item->property("usingFallback").toBool() ? 1 : 0);
  }
  // Deleted here, while the window and the engine its items use still exist.
  delete root;
  return findings == 0 ? 0 : 1;
}
