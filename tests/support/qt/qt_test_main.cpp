// The main of test programs that need a running Qt application. A QML warning fails the case that
// caused it, so a binding that breaks at run time cannot pass unnoticed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>

namespace {

QtMessageHandler previousHandler = nullptr;

bool comesFromQml(const QMessageLogContext& context, const QString& message) {
  // The engine names the document, with a line where it has one and without where it has none
  // (a component that cannot be made: "qrc:/.../Hud.qml: Cannot instantiate ...").
  static const QRegularExpression qmlLocation(QStringLiteral(R"(\.qml:|^<Unknown File>: )"));
  const QLatin1StringView category(context.category != nullptr ? context.category : "");
  return category == QLatin1StringView("qml") || category == QLatin1StringView("js") ||
         category.startsWith(QLatin1StringView("qt.qml")) || qmlLocation.match(message).hasMatch();
}

void failOnQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && comesFromQml(context, message)) {
    ADD_FAILURE() << "QML warning: " << message.toStdString();
  }
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  previousHandler = qInstallMessageHandler(failOnQmlWarnings);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
