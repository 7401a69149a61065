#include "app/services/service_address.h"

#include "base/settings.h"

namespace quorvane::app {

ServiceAddress ServiceAddress::fromSettings() {
  const Settings settings = Settings::fromEnvironment();
  return at(QString::fromStdString(settings.serviceUrl), QString::fromStdString(settings.caFile));
}

ServiceAddress ServiceAddress::at(const QString& baseUrl, const QString& caFile) {
  Settings settings{.serviceUrl = baseUrl.toStdString()};
  while (settings.serviceUrl.ends_with('/')) settings.serviceUrl.pop_back();
  return {.baseUrl = QString::fromStdString(settings.serviceUrl),
          .signalingUrl = QString::fromStdString(settings.signalingUrl()),
          .caFile = caFile};
}

}  // namespace quorvane::app
