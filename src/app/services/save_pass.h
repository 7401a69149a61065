#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/services/live_state.h"
#include "app/services/remote_engine.h"
#include "app/services/state_file_format.h"

namespace quorvane::app {

/// Seals the secrets of one save in turn, each answer kept only for an unchanged secret; main thread.
class SavePass {
 public:
  /// The devices as they stood when reached, and the file form of every secret.
  using Done = std::function<void(const QList<SavedDevice>& devices, const SealedSecrets& sealed)>;

  /// Seals "lastPassword", "authToken" and the host password, then the devices as they stand when
  /// it reaches them, answers taken on `context`'s thread; then calls `done`.
  static void run(RemoteEngine engine, LiveState& live, QObject* context, Done done);

  /// What the file can hold without asking the engine: each secret as the file held it when it is
  /// unchanged, else nothing. No secret in plain text, and none the user cleared.
  [[nodiscard]] static SealedSecrets withoutSealing(LiveState& live);

 private:
  struct Run;

  static void sealDevices(const std::shared_ptr<Run>& pass);
  /// The file form of a secret whose sealing for `asked` gave `sealed`, given its value now.
  [[nodiscard]] static QString storedForm(SecretSlot* slot, const QString& asked, const QString& live,
                                          const std::optional<QString>& sealed);
};

}  // namespace quorvane::app
