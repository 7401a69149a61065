#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QQmlEngine;
class QWindow;

namespace quorvane::engine::desktop {

/// One chosen file: "path", "name" and "size" (0 when it cannot be read).
[[nodiscard]] QVariantMap chosenFile(const QString& path);

/// Lets the user choose files to send, in the desktop's open dialog. The answer is given once, from
/// the event loop: for one file its map or null, for several a list of maps, empty when the user
/// cancels. Main thread. Answers the dialog, which deletes itself once it has answered; null when
/// none could be made, and the cancel answer has been given.
QObject* pickFiles(QQmlEngine& qml, QWindow* parent, bool several,
                   std::function<void(QVariant answer)> answer);

/// Where the dialog reports its outcome. It ends with the dialog.
class PickerOutcome final : public QObject {
  Q_OBJECT

 public:
  PickerOutcome(bool several, std::function<void(QVariant)> answer);
  ~PickerOutcome() override;

  Q_INVOKABLE void accept(const QList<QUrl>& files);
  Q_INVOKABLE void reject();

 private:
  void give(QVariant answer);

  bool several_;
  std::function<void(QVariant)> answer_;
};

}  // namespace quorvane::engine::desktop
