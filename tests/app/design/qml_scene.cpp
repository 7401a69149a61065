/*
 * Hosts a piece of QML in a real window and feeds it input for the design tests. The constructor
 * loads the text, hangs its root item in the window and waits until the window is exposed; after
 * that, objects are looked up by name and clicks, drags and keys are sent. All mouse input passes
 * through one function that stamps it with a shared clock, advanced by the callers, so speeds and
 * click intervals do not depend on how fast the test runs.
 */
#include "qml_scene.h"

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QTest>

#include "app/design/app_theme.h"

// Links in the statically built QML module, without which the import in the scenes would not
// resolve. It stands outside the namespace because the macro declares a global symbol.
Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)

// QTest's own way into the window system, which lets a test give each event its time.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace quorvane::app::design {

QmlScene::QmlScene(const QByteArray& qml, QSize size) {
  qputenv("QUORVANE_UNDER_TEST", "1");
  engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine_);
  component.setData(qml, QUrl(QStringLiteral("qrc:/scene.qml")));
  if (!component.isReady()) ADD_FAILURE() << component.errorString().toStdString();
  // Null both when the text failed to compile and when its root is not an item; the lookups below
  // then return nothing instead of crashing.
  root_ = qobject_cast<QQuickItem*>(component.create());
  if (root_ == nullptr) {
    ADD_FAILURE() << "the scene's root is not an item";
    return;
  }
  // Sets the visual parent only. Ownership stays here, hence the delete in the destructor.
  root_->setParentItem(window_.contentItem());
  window_.resize(size);
  root_->setSize(size);
  window_.show();
  if (!QTest::qWaitForWindowExposed(&window_)) ADD_FAILURE() << "the window was never shown";
}

QmlScene::~QmlScene() {
  // Runs before the members are destroyed, so the root goes while its engine and window still
  // exist.
  delete root_;
}

QObject* QmlScene::find(const char* name) const {
  if (root_ == nullptr) return nullptr;
  // findChild() searches below an object and would miss the root itself.
  if (root_->objectName() == QLatin1StringView(name)) return root_;
  QObject* found = root_->findChild<QObject*>(QString::fromLatin1(name));
  if (found == nullptr) {
    // Items of the scene hang in the window's item tree, not always under the root object.
    for (QQuickItem* item : window_.contentItem()->findChildren<QQuickItem*>()) {
      if (item->objectName() == QLatin1StringView(name)) return item;
    }
    ADD_FAILURE() << "no object named " << name;
  }
  return found;
}

QVariant QmlScene::read(const char* object, const char* property) const {
  QObject* found = find(object);
  return found != nullptr ? found->property(property) : QVariant();
}

// In window coordinates, as click() and drag() take them. An object that is not an item gives (0,
// 0).
QPointF QmlScene::centreOf(const char* object) const {
  auto* item = qobject_cast<QQuickItem*>(find(object));
  if (item == nullptr) return {};
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// The buttons are those held after the event: left for a press, none for a release.
void QmlScene::mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::MouseButton button) {
  qt_handleMouseEvent(&window_, at, window_.mapToGlobal(at), buttons, button, type, Qt::NoModifier, clock_);
  QCoreApplication::processEvents();
}

void QmlScene::click(QPointF at) {
  clock_ += 1000;  // far from the last click, so never a double click
  mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  clock_ += 30;
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
}

void QmlScene::drag(QPointF from, const std::vector<QPointF>& steps, int stepMs) {
  clock_ += 1000;
  mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  QPointF at = from;
  for (const QPointF& step : steps) {
    at += step;
    clock_ += stepMs;
    mouse(QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton);
  }
  // The release comes one step after the last move, at the same point. Twelve steps of 16 ms thus
  // last 208 ms from press to release.
  clock_ += stepMs;
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
}

void QmlScene::press(Qt::Key key) {
  QTest::keyClick(&window_, key);
  QCoreApplication::processEvents();
}

ReducedMotion::ReducedMotion() {
  AppTheme::instance().setReducedMotion(true);
}
// Sets false rather than an earlier value, so with two of these alive the first to end switches it
// off for both.
ReducedMotion::~ReducedMotion() {
  AppTheme::instance().setReducedMotion(false);
}

}  // namespace quorvane::app::design
