/*
 * Keeps a locked table from ids to textures that it does not own, and passes frame signals from
 * any thread to the registry's thread.
 */
#include "app/bridge/texture_registry.h"

#include <QMetaObject>
#include <atomic>

namespace quorvane::app {
namespace {

std::atomic<TextureRegistry*> theRegistry{nullptr};

}  // namespace

int64_t TextureRegistry::registerTexture(ExternalTexture* texture) {
  std::lock_guard lock(mutex_);
  // Ids count up from 0 and are not reused, so a late signal for a removed texture cannot match a
  // newer one.
  const int64_t id = nextId_++;
  textures_[id] = texture;
  return id;
}

void TextureRegistry::unregisterTexture(int64_t id) {
  std::lock_guard lock(mutex_);
  textures_.erase(id);
}

ExternalTexture* TextureRegistry::texture(int64_t id) const {
  std::lock_guard lock(mutex_);
  const auto found = textures_.find(id);
  return found == textures_.end() ? nullptr : found->second;
}

void TextureRegistry::markFrameAvailable(int64_t id) {
  // Queued even when called on the registry's own thread, so receivers never run inside the
  // caller.
  QMetaObject::invokeMethod(
      this, [this, id] { emit frameAvailable(id); }, Qt::QueuedConnection);
}

TextureRegistry* TextureRegistry::instance() {
  return theRegistry.load();
}

void TextureRegistry::setInstance(TextureRegistry* registry) {
  theRegistry.store(registry);
}

}  // namespace quorvane::app
