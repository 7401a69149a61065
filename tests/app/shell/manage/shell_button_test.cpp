/*
 * Builds a ShellButton of each listed kind from a line of QML and compares its radius, font weight
 * and drawn face with the values expected from the current theme.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "app/design/app_theme.h"
#include "app/design/shape_items.h"

namespace quorvane::test {
namespace {

using app::design::AppTheme;

TEST(ShellButton, TakesTheThemesButtonStyles) {
  struct Case {
    const char* kind;
    double radius;
    QColor face;  ///< Invalid: no face is drawn.
    int weight;
  };
  // The expected colours come from the live theme, so the test holds in light and dark mode alike.
  const auto& colors = AppTheme::instance().colors();
  const Case cases[] = {
      {"filled", 14, colors.primary, 600},
      {"outlined", 14, colors.fill, 500},
      {"text", 12, QColor(), 500},
  };
  QQmlEngine qml;
  qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Case& c : cases) {
    QQmlComponent component(&qml);
    component.setData(
        QByteArray("import QtQuick\nimport Quorvane.Shell\nShellButton { label: \"保存\"; kind: \"") +
            c.kind + "\" }",
        QUrl());
    // An object made by create() belongs to the caller. It is declared after the engine and inside
    // the loop, so it is gone before the engine is.
    std::unique_ptr<QObject> button(component.create());
    ASSERT_NE(button, nullptr) << component.errorString().toStdString();
    EXPECT_DOUBLE_EQ(button->property("radius").toDouble(), c.radius) << c.kind;
    EXPECT_DOUBLE_EQ(button->property("focusRadius").toDouble(), c.radius) << c.kind;
    EXPECT_EQ(button->property("fontWeight").toInt(), c.weight) << c.kind;
    auto* face = button->findChild<app::design::QvSquircle*>(QStringLiteral("shellButtonFace"));
    ASSERT_NE(face, nullptr);
    // The face item exists for the "text" kind too but is hidden, which the invalid colour in its
    // case stands for.
    EXPECT_EQ(face->isVisible(), c.face.isValid()) << c.kind;
    if (c.face.isValid()) {
      EXPECT_EQ(face->property("color").value<QColor>(), c.face) << c.kind;
    }
    // The theme's buttons have no edge.
    EXPECT_EQ(face->property("borderWidth").toDouble() > 0 &&
                  face->property("borderColor").value<QColor>().alpha() > 0,
              false)
        << c.kind;
  }
}

}  // namespace
}  // namespace quorvane::test
