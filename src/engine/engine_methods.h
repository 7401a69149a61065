#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "app/bridge/method_channel.h"
#include "base/serial_queue.h"
#include "engine/client_log.h"
#include "engine/deep_link_inbox.h"
#include "engine/key_sealing.h"
#include "engine/method_arguments.h"
#include "engine/native_services.h"
#include "engine/session_controls.h"

namespace quorvane::engine {

/// The engine method channel: one table from method name to the branch that reads its arguments,
/// acts and answers. Names are matched exactly; any other answers "not implemented". Main thread.
/// Sealing and opening wait for the key store, each reading the key again, on a thread of their own:
/// their answers come later from the event loop, in the order asked, and the window never waits.
class EngineMethods final : public QObject, public app::MethodChannel {
 public:
  struct Parts {
    SessionControls& session;
    NativeServices& services;
    ClientLog& log;
    DeepLinkInbox& links;
    KeySealer& sealer;
  };

  explicit EngineMethods(Parts parts);

  void invokeMethod(const QString& method, const QVariant& arguments, Answer answer) override;

  [[nodiscard]] QStringList names() const { return table_.keys(); }

 private:
  using Branch = std::function<void(const MethodArguments&, Answer&)>;

  void addSessionBranches();
  void addStreamBranches();
  void addNativeBranches();
  void addDesktopBranches();
  /// Runs `work` from the event loop, after the caller has returned.
  void later(std::function<void()> work);
  /// Runs `work` on the key store's thread, then answers its text from the event loop.
  void withKeyStore(std::function<QString()> work, const Answer& answer);

  Parts parts_;
  /// The public STUN server a session asks when the caller names none.
  std::string defaultStunHost_;
  QHash<QString, Branch> table_;
  /// Last, so that it finishes the sealing still queued before anything else goes.
  SerialQueue keyStore_{"quorvane.keys"};
};

}  // namespace quorvane::engine
