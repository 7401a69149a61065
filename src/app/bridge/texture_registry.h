#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <map>
#include <mutex>

#include "app/bridge/picture_planes.h"

namespace quorvane::app {

/// A picture that the native side keeps up to date, such as the remote video.
class ExternalTexture {
 public:
  virtual ~ExternalTexture() = default;
  /// The newest picture as BGRA, the same one until a newer one exists; a null image before the first.
  /// Called on the rendering thread, and by whoever wants an image. It shares its pixels: nothing is
  /// copied, though an I420 picture is converted once.
  [[nodiscard]] virtual QImage copyLatestPicture() = 0;
  /// The same picture as the native side holds it, which may be I420; what a renderer with shaders
  /// pulls. Rendering thread.
  [[nodiscard]] virtual PicturePlanes copyLatestPlanes() = 0;
};

/// The toolkit's registry of external textures: the native side registers a texture and signals new
/// pictures; a texture item in the user interface shows the texture of a given id.
class TextureRegistry : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  /// Main thread. The texture must outlive the registry, or be unregistered first.
  int64_t registerTexture(ExternalTexture* texture);
  /// Main thread.
  void unregisterTexture(int64_t id);
  /// Any thread.
  [[nodiscard]] ExternalTexture* texture(int64_t id) const;
  /// Any thread: emits `frameAvailable` on the registry's thread.
  void markFrameAvailable(int64_t id);

  /// The registry made by the executable at start, or null before it exists.
  [[nodiscard]] static TextureRegistry* instance();
  static void setInstance(TextureRegistry* registry);

 signals:
  void frameAvailable(qint64 id);

 private:
  mutable std::mutex mutex_;
  std::map<int64_t, ExternalTexture*> textures_;
  int64_t nextId_ = 0;
};

}  // namespace quorvane::app
