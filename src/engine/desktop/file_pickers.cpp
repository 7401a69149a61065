/*
 * Shows a file dialog built from QML text and turns its result into one answer. The dialog calls
 * `accept` or `reject` on the outcome object, which shapes the answer by `several`, gives it and
 * schedules the dialog's deletion. The outcome is the dialog's child, so a dialog destroyed early
 * still leads to an answer, from the outcome's destructor.
 */
#include "engine/desktop/file_pickers.h"

#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

namespace quorvane::engine::desktop {
namespace {

constexpr const char* kDialogQml = R"(
import QtQuick
import QtQuick.Dialogs

FileDialog {
    required property bool several
    required property QtObject outcome
    fileMode: several ? FileDialog.OpenFiles : FileDialog.OpenFile
    onAccepted: outcome.accept(selectedFiles)
    onRejected: outcome.reject()
}
)";

}  // namespace

QVariantMap chosenFile(const QString& path) {
  const QFileInfo file(path);
  return {{QStringLiteral("path"), path},
          {QStringLiteral("name"), file.fileName()},
          {QStringLiteral("size"), QVariant::fromValue<qint64>(file.exists() ? file.size() : 0)}};
}

PickerOutcome::PickerOutcome(bool several, std::function<void(QVariant)> answer)
    : several_(several), answer_(std::move(answer)) {}

PickerOutcome::~PickerOutcome() {
  // The dialog went away unanswered.
  if (answer_) std::exchange(answer_, nullptr)(several_ ? QVariant(QVariantList()) : QVariant());
}

void PickerOutcome::accept(const QList<QUrl>& files) {
  QVariantList chosen;
  for (const QUrl& url : files) {
    // Entries that are not local files are skipped; if none remain, the answer equals that of a
    // cancel.
    if (url.isLocalFile()) chosen.append(chosenFile(url.toLocalFile()));
  }
  if (several_) {
    give(chosen);
  } else {
    give(chosen.isEmpty() ? QVariant() : chosen.first());
  }
}

void PickerOutcome::reject() {
  give(several_ ? QVariant(QVariantList()) : QVariant());
}

void PickerOutcome::give(QVariant answer) {
  if (!answer_) return;
  // The function is emptied before it is called, so neither a second signal nor the destructor can
  // answer again.
  std::exchange(answer_, nullptr)(std::move(answer));
  // Deferred, because the dialog's own signal handler is still running; the dialog takes this
  // object with it.
  if (parent() != nullptr) parent()->deleteLater();
}

QObject* pickFiles(QQmlEngine& qml, QWindow* parent, bool several, std::function<void(QVariant)> answer) {
  auto* outcome = new PickerOutcome(several, std::move(answer));
  QQmlComponent component(&qml);
  component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/quorvane/FilePicker.qml")));
  // Qt 6.4 crashes when a component that is not ready is made with initial properties.
  QObject* dialog = !component.isReady()
                        ? nullptr
                        : component.createWithInitialProperties(
                              {{QStringLiteral("several"), several},
                               {QStringLiteral("outcome"), QVariant::fromValue<QObject*>(outcome)},
                               {QStringLiteral("parentWindow"), QVariant::fromValue(parent)}});
  if (dialog == nullptr) {
    qWarning("The file picker cannot be shown: %s", qPrintable(component.errorString()));
    // The destructor gives the cancel answer here, before `pickFiles` returns.
    delete outcome;
    return nullptr;
  }
  outcome->setParent(dialog);
  // Called by name, since the dialog is known here only as a `QObject`.
  QMetaObject::invokeMethod(dialog, "open");
  return dialog;
}

}  // namespace quorvane::engine::desktop
