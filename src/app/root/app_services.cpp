#include "app/root/app_services.h"

namespace quorvane::app {
namespace {
AutoLogUploader* uploaderSlot = nullptr;
}  // namespace

AutoLogUploader* autoLogUploader() {
  return uploaderSlot;
}

void setAutoLogUploader(AutoLogUploader* uploader) {
  if (uploaderSlot == nullptr) uploaderSlot = uploader;
}

}  // namespace quorvane::app
