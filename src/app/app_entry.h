#pragma once

#include <QtGlobal>

class QQmlEngine;
class QQuickWindow;

namespace quorvane::app {

class EventChannel;
class MethodChannel;
class TextureRegistry;

/// What the executable plugs into the user interface. All three outlive the user interface.
struct EngineBridge {
  MethodChannel* methods = nullptr;
  EventChannel* events = nullptr;
  TextureRegistry* textures = nullptr;
};

/// Starts the user-interface library: builds its long-lived services in order, then puts the root
/// view into `window`, which the executable made, sized and owns. Main thread, once per process; the
/// event loop runs the start-up steps that wait for answers.
Q_DECL_EXPORT void startApp(QQmlEngine& qml, QQuickWindow& window, EngineBridge bridge);

}  // namespace quorvane::app
