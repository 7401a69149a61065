#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quorvane::app {

/// The two legal documents the user agrees to before first use: the user agreement and the privacy
/// policy, as fixed texts of the app. Pure; any thread.
class LegalDocuments : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  Q_INVOKABLE [[nodiscard]] static QString title(bool privacy);
  /// A date line, a blank line, an introduction and numbered sections, ending with a line break.
  Q_INVOKABLE [[nodiscard]] static QString text(bool privacy);
};

}  // namespace quorvane::app
