#include "app/app_entry.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/bridge/texture_registry.h"
#include "app/design/app_theme.h"
#include "app/root/app_services.h"
#include "app/root/root_view_model.h"
#include "app/services/auth_service.h"
#include "app/services/auto_log_uploader.h"
#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/services/remote_engine.h"
#include "app/services/service_address.h"
#include "app/session/session_services.h"
#include "app/shell/shell_services.h"
#include "platform/desktop_appearance.h"

namespace quorvane::app {
namespace {

/// The long-lived services and the root view over them, children of the window, each of which uses
/// only what was made before it.
struct Services {
  /// The window would delete its children in the order they came, each before what it uses. They
  /// go here instead, as the window goes, in the opposite order: the view first.
  ~Services() {
    for (auto object = made.rbegin(); object != made.rend(); ++object) delete object->data();
  }

  template <typename T>
  T* keep(T* object) {
    made.append(object);
    return object;
  }

  RemoteEngine engine;
  LocalStore* store = nullptr;
  AuthService* auth = nullptr;
  HostManager* host = nullptr;
  AutoLogUploader* uploader = nullptr;
  QList<QPointer<QObject>> made;  ///< Everything above and the view, in the order they were made.
};

int themeModeOf(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Light:
      return design::AppTheme::Light;
    case ThemeMode::Dark:
      return design::AppTheme::Dark;
    default:
      return design::AppTheme::System;
  }
}

/// Puts the root view, over the services, into the window.
void showRoot(QQmlEngine& qml, QQuickWindow& window, Services& services) {
  auto* model = services.keep(new RootViewModel(
      {.acceptedTermsVersion = [store = services.store] { return store->acceptedTermsVersion(); },
       .loggedIn = [auth = services.auth] { return auth->isLoggedIn(); },
       .themeMode = [store = services.store] { return themeModeOf(store->themeMode()); }},
      &window));
  model->watch(services.store);
  model->watch(services.auth);
  auto& theme = design::AppTheme::instance();
  theme.setThemeMode(model->themeMode());
  QObject::connect(model, &RootViewModel::themeModeChanged, &theme,
                   [model, &theme] { theme.setThemeMode(model->themeMode()); });

  QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Root/QuorvaneApp.qml")));
  auto* root = qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
  if (root == nullptr) {
    qCritical("The root view cannot be made: %s", qPrintable(component.errorString()));
    return;
  }
  root->setParentItem(window.contentItem());
  root->setParent(&window);
  services.keep(root);
  root->setSize(window.size());
  QObject::connect(&window, &QQuickWindow::widthChanged, root,
                   [root, &window] { root->setWidth(window.width()); });
  QObject::connect(&window, &QQuickWindow::heightChanged, root,
                   [root, &window] { root->setHeight(window.height()); });
  window.setTitle(QStringLiteral("Quorvane"));
}

}  // namespace

void startApp(QQmlEngine& qml, QQuickWindow& window, EngineBridge bridge) {
  // The toolkit is up; the services below already talk to the engine before the first frame.
  TextureRegistry::setInstance(bridge.textures);
  qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
  design::AppTheme::instance().followDesktop(platform::openDesktopAppearance());
  design::AppTheme::instance().followWindow(&window);
  if (bridge.methods != nullptr && bridge.events != nullptr)
    RemoteEngine::install(*bridge.methods, *bridge.events);

  auto* services = new Services();
  QObject::connect(&window, &QObject::destroyed, [services] { delete services; });
  services->store = services->keep(new LocalStore(services->engine, {}, &window));
  services->store->init().then(&window, [&qml, &window, services] {
    services->auth = services->keep(new AuthService(*services->store, {}, &window));
    services->auth->init().then(&window, [&qml, &window, services] {
      services->host = services->keep(new HostManager(*services->store, *services->auth, {}, &window));
      services->uploader = services->keep(new AutoLogUploader(
          *services->store, *services->auth, services->engine, AutoLogUploader::logsOf(*services->host),
          AutoLogUploader::kMinInterval, {}, &window));
      setAutoLogUploader(services->uploader);
      // Every session served by this computer ends with an attempt at uploading what is new in the logs.
      services->host->onHostEvent = [uploader = services->uploader](const QString& reason) {
        uploader->uploadIncrementalAfterSession(reason);
      };
      const ServiceAddress address = ServiceAddress::fromSettings();
      ShellServices::install({.store = services->store,
                              .auth = services->auth,
                              .hostManager = services->host,
                              .serviceUrl = address.baseUrl,
                              .caFile = address.caFile});
      SessionServices::install(
          {.store = services->store, .auth = services->auth, .logUploader = services->uploader});
      services->host->init().then(&window, [&qml, &window, services] { showRoot(qml, window, *services); });
    });
  });
}

}  // namespace quorvane::app
