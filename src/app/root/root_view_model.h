#pragma once

#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QObject>
#include <QUrl>
#include <functional>

namespace quorvane::app {

/// The first screen for the accepted terms version and the account session: the terms come first,
/// so a kept session never skips them.
[[nodiscard]] QString chooseScreen(int acceptedTermsVersion, bool loggedIn);

/// What the root view shows and how: the screen's key ("onboarding", "login" or "desktop"), the
/// QML page of that key and the theme mode (0 system, 1 light, 2 dark). It reads the services on
/// every notification of theirs and tells only of real changes, so a notification that selects the
/// same screen keeps it as it is. Main thread.
class RootViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The start-up code makes the root's view model.")
  Q_PROPERTY(QString screenKey READ screenKey NOTIFY screenChanged)
  Q_PROPERTY(QUrl screenSource READ screenSource NOTIFY screenChanged)
  Q_PROPERTY(bool screenIsPlaceholder READ screenIsPlaceholder NOTIFY screenChanged)
  Q_PROPERTY(int themeMode READ themeMode NOTIFY themeModeChanged)
  Q_PROPERTY(QUrl placeholderSource READ placeholderPage CONSTANT)

 public:
  static inline const QString kOnboarding = QStringLiteral("onboarding");
  static inline const QString kLogin = QStringLiteral("login");
  static inline const QString kDesktop = QStringLiteral("desktop");

  /// How the values are read from the services.
  struct Sources {
    std::function<int()> acceptedTermsVersion;
    std::function<bool()> loggedIn;
    std::function<int()> themeMode;
  };

  explicit RootViewModel(Sources sources, QObject* parent = nullptr);

  /// Rebuilds on every `changed()` of `service`.
  void watch(QObject* service);

  [[nodiscard]] const QString& screenKey() const { return key_; }
  [[nodiscard]] QUrl screenSource() const { return screenFor(key_); }
  [[nodiscard]] bool screenIsPlaceholder() const { return screenSource() == placeholderPage(); }
  [[nodiscard]] int themeMode() const { return themeMode_; }
  [[nodiscard]] static QUrl placeholderPage();

  /// The page shown for a key: the one a screen module registered, else its module's page by the
  /// conventional name, else a placeholder page that names the key.
  [[nodiscard]] static QUrl screenFor(const QString& key);
  static void registerScreen(const QString& key, const QUrl& page);

 public slots:
  void rebuild();

 signals:
  void screenChanged();
  void themeModeChanged();

 private:
  Sources sources_;
  QString key_;
  int themeMode_ = 0;
};

}  // namespace quorvane::app
