// Opens the verification window on the page given as the first argument and prints each answer as
// "ANSWER token" or "ANSWER null". With "close" as the second argument it closes the window once
// the page has had a moment, as a user would. It stays a little after the first answer, so that a
// second one would show, then prints "ANSWERS n".
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QWindow>
#include <iostream>

#include "engine/desktop/verification_window.h"

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication application(argc, argv);
  if (argc < 2) return 2;
  // Without its window the probe must stay, to show that no second answer follows.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setQuitLockEnabled(false);
  QQmlEngine qml;
  int answers = 0;
  auto* window = new quorvane::engine::desktop::VerificationWindow(
      qml, QUrl(QString::fromUtf8(argv[1])), [&answers](std::optional<QString> token) {
        ++answers;
        std::cout << "ANSWER " << (token ? token->toStdString() : "null") << std::endl;
        QTimer::singleShot(1000, [&answers] {
          std::cout << "ANSWERS " << answers << std::endl;
          QCoreApplication::quit();
        });
      });
  if (!window->present()) return 3;
  if (argc > 2 && std::string(argv[2]) == "close") {
    QTimer::singleShot(3000, [window = QPointer(window)] {
      if (window != nullptr && window->window() != nullptr) window->window()->close();
    });
  }
  return QGuiApplication::exec();
}
