#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

namespace quorvane::test {

/// Key presses that carry each character, as a keyboard or an input method sends them.
inline void typeCharacters(QWindow& window, const QString& text) {
  for (const QChar c : text) {
    const int code = c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
  }
}

}  // namespace quorvane::test
