#include "app/services/store_saver.h"

#include <QTimer>

#include "app/services/save_pass.h"
#include "app/services/state_writer.h"

namespace quorvane::app {

StoreSaver::StoreSaver(RemoteEngine engine, StateWriter& writer, LiveState& live, QObject* context)
    : engine_(std::move(engine)), writer_(writer), live_(live), context_(context) {}

Pending<void> StoreSaver::save() {
  if (path_.isEmpty()) return readyPending();
  auto waiter = std::make_shared<QPromise<void>>();
  waiter->start();
  waiters_.append(waiter);
  if (saving_) {
    saveAgain_ = true;
  } else {
    saving_ = true;
    runPass();
  }
  return waiter->future();
}

void StoreSaver::runPass() {
  saveAgain_ = false;
  SavePass::run(engine_, live_, context_,
                [this](const QList<SavedDevice>& devices, const SealedSecrets& sealed) {
                  write(devices, sealed, [this](bool) {
                    // A failed write is not retried: the next change asks for another save.
                    if (saveAgain_) return runPass();
                    finishSaving();
                  });
                });
}

void StoreSaver::write(const QList<SavedDevice>& devices, const SealedSecrets& sealed,
                       std::function<void(bool)> done) {
  const std::string text = stateObject(live_.state, live_.hostDeviceId(), sealed, devices)
                               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  writer_.write(path_, QByteArray::fromStdString(text), context_, std::move(done));
}

void StoreSaver::writeUnsealed() {
  // The pass under way writes again if it ever finishes.
  write(live_.state.devices, SavePass::withoutSealing(live_), [](bool) {});
}

void StoreSaver::finishSaving() {
  saving_ = false;
  const auto waiters = std::exchange(waiters_, {});
  for (const auto& waiter : waiters) waiter->finish();
  if (finishing_ != nullptr) finishing_->quit();
}

void StoreSaver::finishPending(int limitMs) {
  if (!saving_ || finishing_ != nullptr) return;
  QEventLoop loop;
  finishing_ = &loop;
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  finishing_ = nullptr;
  // The key store did not answer in time.
  if (saving_) writeUnsealed();
}

void StoreSaver::abandon() {
  // The engine may be gone already, and no event loop runs here.
  if (saving_) writeUnsealed();
}

}  // namespace quorvane::app
