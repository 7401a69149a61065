#include "app/shell/onboarding_view_model.h"

#include <QCoreApplication>

#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {
OnboardingViewModel::QuitHandler& quitHandler() {
  static OnboardingViewModel::QuitHandler handler = [] { QCoreApplication::exit(0); };
  return handler;
}
}  // namespace

void OnboardingViewModel::setQuitHandler(QuitHandler handler) {
  quitHandler() = std::move(handler);
}

OnboardingViewModel::OnboardingViewModel(QObject* parent)
    : QObject(parent), store_(ShellServices::current().store) {}

OnboardingViewModel::OnboardingViewModel(LocalStore& store, QObject* parent)
    : QObject(parent), store_(&store) {}

void OnboardingViewModel::setAgreed(bool agreed) {
  if (agreed == agreed_) return;
  agreed_ = agreed;
  // Ticking clears the hint; unticking does not bring it back before the next press.
  if (agreed_) showAgreeError_ = false;
  emit changed();
}

void OnboardingViewModel::accept() {
  if (!agreed_) {
    showAgreeError_ = true;
    emit changed();
    return;
  }
  if (accepting_ || store_ == nullptr) return;
  accepting_ = true;
  emit changed();
  // The store tells the root view as soon as the version is set; this screen then goes away.
  (void)store_->acceptTerms();
}

void OnboardingViewModel::decline() {
  quitHandler()();
}

}  // namespace quorvane::app
