// The app: one window with the user interface, and the engine plugged in behind it. A second launch,
// such as the desktop opening one of our links, hands its arguments to the first and ends.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include "app/app_entry.h"
#include "app/bridge/texture_registry.h"
#include "app/services/remote_engine.h"
#include "base/folders.h"
#include "base/freed_memory.h"
#include "engine/desktop/file_drop.h"
#include "engine/desktop/main_window.h"
#include "engine/desktop/single_instance.h"
#include "engine/quorvane_engine_plugin.h"
#include "platform/desktop_threads.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  // The window's rendering thread and the clipboard's share the X library with the main thread.
  platform::prepareDesktopForThreads();
  mapLargeBlocksApart();
  // The game-controller library would otherwise catch SIGINT and SIGTERM, and the app would not end.
  qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
  // The web engine, which loads when a verification window opens, shares the window's GL contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Quorvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));
  const QStringList arguments = QGuiApplication::arguments().mid(1);

  engine::desktop::SingleInstance instance;
  if (instance.handOver(arguments)) return 0;

  QQmlEngine qml;
  // Quitting from the interface (Qt.quit()) ends the event loop, once the handler that asked has returned.
  QObject::connect(&qml, &QQmlEngine::quit, &application, &QCoreApplication::quit, Qt::QueuedConnection);
  QQuickWindow window;
  engine::desktop::setUpMainWindow(window);
  app::TextureRegistry textures;
  app::TextureRegistry::setInstance(&textures);
  engine::QuorvaneEnginePlugin plugin(qml, window, textures, appSupportFolder());

  const bool first = instance.serve([&plugin, &window](const QStringList& handed) {
    plugin.handleLaunchArguments(handed);
    engine::desktop::restoreAllWindows(&window);
  });
  // Another launch got there in the meantime.
  if (!first && instance.handOver(arguments)) return 0;
  plugin.handleLaunchArguments(arguments);
  engine::desktop::FileDropTarget drops(window,
                                        [&plugin](QVariantMap event) { plugin.emitNativeEvent(event); });

  app::startApp(qml, window,
                {.methods = &plugin.methods(), .events = &plugin.events(), .textures = &textures});
  window.show();
  const int status = QGuiApplication::exec();
  plugin.methods().invokeMethod(QStringLiteral("disconnect"), {}, [](app::MethodAnswer) {});
  app::RemoteEngine::uninstall();
  return status;
}
