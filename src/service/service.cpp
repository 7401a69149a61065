/*
 * Opens the database, bringing its schema up to date before anything uses it, and builds the
 * service's parts on top.
 */
#include "service/service.h"

#include "service/accounts/schema.h"

namespace quorvane::service {
namespace {

Database openDatabase(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Database database(folder / "service.sqlite");
  database.runScript(kSchema);
  upgradeSchema(database);
  return database;
}

}  // namespace

// Members are built in the order the header declares them: `database` must stay first, and
// `signaling` after the three it is given.
Service::Service(const std::filesystem::path& dataFolder, RelayDesk relay)
    : database(openDatabase(dataFolder)),
      announcements(dataFolder),
      signaling(accounts, devices, assistLinks, std::move(relay)) {}

}  // namespace quorvane::service
