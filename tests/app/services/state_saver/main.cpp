// Loads the state file of the folder named by its argument, then changes and saves it in a loop,
// printing "saved N" after each save, until it is killed.
#include <QCoreApplication>
#include <cstdio>

#include "app/services/engine_double/engine_double.h"
#include "app/services/local_store.h"

namespace {

using quorvane::app::LocalStore;
using quorvane::app::RemoteEngine;

/// Large enough that a write takes more than one system call.
const QString kPadding(256 * 1024, QChar(u'x'));

void saveRound(LocalStore& store, int round) {
  const QString code = QString::number(100000000 + round % 40);
  store.recordConnection(QStringLiteral("设备 %1").arg(round), code, {}, 23800, true,
                         QStringLiteral("password-%1").arg(round));
  store.updateNetworkSettings(code, QStringLiteral("typed-%1").arg(round));
  store.updateHostSettings({.vddPlugCmd = kPadding + QString::number(round)});
  store.acceptTerms().then(&store, [&store, round] {
    std::printf("saved %d\n", round);
    std::fflush(stdout);
    saveRound(store, round + 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) return 2;
  quorvane::test::EngineDouble engine;
  engine.filesDir = QString::fromLocal8Bit(argv[1]);
  RemoteEngine::install(engine, engine);
  LocalStore store{RemoteEngine()};
  store.init().then(&store, [&store] { saveRound(store, 1); });
  return application.exec();
}
