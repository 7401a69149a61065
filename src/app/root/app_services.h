#pragma once

namespace quorvane::app {

class AutoLogUploader;

/// The process's one log uploader, which the viewer asks for an upload when a live session ends.
/// Set once by the start-up code before the first frame; null before. Main thread.
[[nodiscard]] AutoLogUploader* autoLogUploader();
void setAutoLogUploader(AutoLogUploader* uploader);

}  // namespace quorvane::app
