#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <functional>

namespace quorvane::app {

class LocalStore;

/// The first-run screen's state: the consent box, the hint shown when it is missing, and the
/// recording of the consent. Declining ends the app. Main thread.
class OnboardingViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY changed)
  Q_PROPERTY(bool showAgreeError READ showAgreeError NOTIFY changed)
  Q_PROPERTY(bool accepting READ accepting NOTIFY changed)

 public:
  /// What declining does; ends the process with code 0 unless replaced.
  using QuitHandler = std::function<void()>;
  static void setQuitHandler(QuitHandler handler);

  /// Uses the installed store unless one is given.
  explicit OnboardingViewModel(QObject* parent = nullptr);
  OnboardingViewModel(LocalStore& store, QObject* parent = nullptr);

  [[nodiscard]] bool agreed() const { return agreed_; }
  [[nodiscard]] bool showAgreeError() const { return showAgreeError_; }
  [[nodiscard]] bool accepting() const { return accepting_; }

  void setAgreed(bool agreed);
  Q_INVOKABLE void toggleAgreed() { setAgreed(!agreed_); }
  Q_INVOKABLE void accept();
  Q_INVOKABLE void decline();

 signals:
  void changed();

 private:
  LocalStore* store_;
  bool agreed_ = false;
  bool showAgreeError_ = false;
  bool accepting_ = false;
};

}  // namespace quorvane::app
