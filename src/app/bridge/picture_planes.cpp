/*
 * Ties the pixels' lifetime to a shared owner in both directions between `QImage` and
 * `PicturePlanes`.
 */
#include "app/bridge/picture_planes.h"

namespace quorvane::app {

PicturePlanes PicturePlanes::fromImage(const QImage& image) {
  if (image.isNull()) return {};
  // An image already in this format is shared; any other is converted into new pixels.
  auto kept = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB32));
  PicturePlanes picture;
  picture.size = kept->size();
  picture.planes[0] = kept->constBits();
  picture.strides[0] = static_cast<int>(kept->bytesPerLine());
  picture.owner = std::move(kept);
  return picture;
}

QImage PicturePlanes::toImage() const {
  if (layout != Layout::Bgra || isNull()) return {};
  // The heap-held copy of the owner is deleted by the cleanup function when the last image sharing
  // these pixels goes.
  return {planes[0],
          size.width(),
          size.height(),
          strides[0],
          QImage::Format_RGB32,
          [](void* kept) { delete static_cast<std::shared_ptr<const void>*>(kept); },
          new std::shared_ptr<const void>(owner)};
}

}  // namespace quorvane::app
