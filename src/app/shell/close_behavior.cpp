#include "app/shell/close_behavior.h"

namespace quorvane::app {

WindowClose windowCloseFor(const QString& behavior, bool trayAvailable) {
  if (behavior == u"exit") return WindowClose::Quit;
  if (behavior == u"tray") return trayAvailable ? WindowClose::KeepInTray : WindowClose::Minimise;
  return WindowClose::Ask;
}

QString windowCloseName(WindowClose close) {
  switch (close) {
    case WindowClose::KeepInTray:
      return QStringLiteral("tray");
    case WindowClose::Minimise:
      return QStringLiteral("minimise");
    case WindowClose::Quit:
      return QStringLiteral("exit");
    case WindowClose::Ask:
      break;
  }
  return QStringLiteral("ask");
}

}  // namespace quorvane::app
