/*
 * Draws a three-plane picture without first converting it on the processor. `I420Node` hands each
 * plane to a `PlaneTexture` in its `I420Material` and marks the material dirty. When the renderer
 * prepares the frame, `I420Shader` fills the uniform block and has each plane queue its upload in
 * that frame's batch. The planes share the picture's owner, which keeps the pixels valid until
 * then. A caller asks `canDraw` about the window before making a node for it.
 */
#include "app/bridge/i420_node.h"

#include <QtGui/private/qrhi_p.h>

#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <atomic>
#include <cstring>
#include <functional>

namespace quorvane::app {
namespace {

/// One plane of the picture, as a texture of one 8-bit channel. Its pixels are read where they lie:
/// they stay with the texture until the next picture's upload of this plane has been queued, and so
/// until the frame that uploads them has been drawn.
class PlaneTexture final : public QSGTexture {
 public:
  PlaneTexture() { setFiltering(Linear); }
  ~PlaneTexture() override { delete texture_; }
  PlaneTexture(const PlaneTexture&) = delete;
  PlaneTexture& operator=(const PlaneTexture&) = delete;

  // Only notes where the pixels are; `commitTextureOperations` uploads them. A second call before
  // that replaces the waiting plane, which is then never uploaded.
  void setPlane(const uchar* data, int stride, QSize size, std::shared_ptr<const void> owner) {
    pending_ = data;
    stride_ = stride;
    size_ = size;
    pendingOwner_ = std::move(owner);
  }

  // The address is unique among live textures, and stays the same when the texture underneath is
  // made anew for another size.
  [[nodiscard]] qint64 comparisonKey() const override {
    return static_cast<qint64>(reinterpret_cast<quintptr>(this));
  }
  [[nodiscard]] QRhiTexture* rhiTexture() const override { return texture_; }
  [[nodiscard]] QSize textureSize() const override { return size_; }
  [[nodiscard]] bool hasAlphaChannel() const override { return false; }
  [[nodiscard]] bool hasMipmaps() const override { return false; }

  void commitTextureOperations(QRhi* rhi, QRhiResourceUpdateBatch* updates) override {
    // Without a waiting plane the texture already holds the newest picture, so repaints for a move
    // or a fade upload nothing.
    if (!pending_ || size_.isEmpty()) return;
    if (!texture_ || texture_->pixelSize() != size_) {
      delete texture_;
      texture_ = rhi->newTexture(QRhiTexture::R8, size_);
      // On failure `pending_` is left set, so the next frame that uses this plane tries again.
      if (!texture_->create()) {
        delete texture_;
        texture_ = nullptr;
        return;
      }
    }
    // The last row counts only its visible pixels, since the memory may end before that row's
    // padding. With a stride of 8 and a size of 5x3 this gives 8 * 2 + 5 = 21 bytes, not 24.
    const qsizetype bytes = qsizetype{stride_} * (size_.height() - 1) + size_.width();
    QRhiTextureSubresourceUploadDescription plane(
        QByteArray::fromRawData(reinterpret_cast<const char*>(pending_), bytes));
    plane.setDataStride(static_cast<quint32>(stride_));
    plane.setSourceSize(size_);
    updates->uploadTexture(texture_, QRhiTextureUploadEntry(0, 0, plane));
    pending_ = nullptr;
    // Taking the new owner lets go of the one before, which may free the earlier picture's pixels.
    uploading_ = std::move(pendingOwner_);
  }

 private:
  QRhiTexture* texture_ = nullptr;
  const uchar* pending_ = nullptr;
  int stride_ = 0;
  QSize size_;
  std::shared_ptr<const void> pendingOwner_;
  std::shared_ptr<const void> uploading_;
};

/// The uniform block of the shaders, in std140 layout.
constexpr int kMatrixOffset = 0;
constexpr int kOpacityOffset = 64;
// The opacity ends at byte 68, but std140 aligns a pair of floats to 8 bytes, so the pair starts
// at 72 and ends at 80, where the range flag follows. The offsets have to match the block declared
// in the shaders.
constexpr int kChromaScaleOffset = 72;
constexpr int kFullRangeOffset = 80;

}  // namespace

class I420Material final : public QSGMaterial {
 public:
  /// One picture is one rectangle: there is nothing to batch it with.
  I420Material() { setFlag(NoBatching); }

  // One static object serves every instance: its address tells the renderer that these materials
  // can share a shader.
  [[nodiscard]] QSGMaterialType* type() const override {
    static QSGMaterialType kind;
    return &kind;
  }
  [[nodiscard]] QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override;
  /// Each node draws its own picture: no two materials are the same.
  [[nodiscard]] int compare(const QSGMaterial* other) const override {
    // `std::less` gives a consistent order even for pointers to unrelated objects, which the
    // built-in `<` does not promise.
    if (other == this) return 0;
    return std::less<const QSGMaterial*>()(this, other) ? -1 : 1;
  }

  std::array<PlaneTexture, 3> planes;
  /// Texture coordinates of the luma plane to those of the chroma planes, which cover a sample more
  /// of an odd size.
  std::array<float, 2> chromaScale{1, 1};
  bool fullRange = false;
};

namespace {

class I420Shader final : public QSGMaterialShader {
 public:
  I420Shader() {
    setShaderFileName(VertexStage, QStringLiteral(":/quorvane/bridge/shaders/i420.vert.qsb"));
    setShaderFileName(FragmentStage, QStringLiteral(":/quorvane/bridge/shaders/i420.frag.qsb"));
  }

  bool updateUniformData(RenderState& state, QSGMaterial* now, QSGMaterial*) override {
    QByteArray& block = *state.uniformData();
    const auto put = [&](int offset, const void* value, size_t size) {
      std::memcpy(block.data() + offset, value, size);
    };
    if (state.isMatrixDirty()) put(kMatrixOffset, state.combinedMatrix().constData(), 64);
    if (state.isOpacityDirty()) {
      const float opacity = state.opacity();
      put(kOpacityOffset, &opacity, sizeof opacity);
    }
    // The render state has dirty flags for the matrix and opacity but none for these two values,
    // so they are written on each call.
    const auto& material = *static_cast<const I420Material*>(now);
    const float fullRange = material.fullRange ? 1 : 0;
    put(kChromaScaleOffset, material.chromaScale.data(), sizeof material.chromaScale);
    put(kFullRangeOffset, &fullRange, sizeof fullRange);
    return true;
  }

  void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* now,
                          QSGMaterial*) override {
    // Bindings 1, 2 and 3 stand for planes 0, 1 and 2: luma, Cb and Cr.
    if (binding < 1 || binding > 3) return;
    PlaneTexture& plane = static_cast<I420Material*>(now)->planes[binding - 1];
    // The upload has to be queued here, while the frame's update batch is still open, so that the
    // plane is filled before the draw that samples it.
    plane.commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = &plane;
  }
};

}  // namespace

QSGMaterialShader* I420Material::createShader(QSGRendererInterface::RenderMode) const {
  return new I420Shader;
}

namespace {

std::atomic<bool> drawsOnProcessorRasterisers = false;

bool rasterisesOnProcessor(const QRhiDriverInfo& driver) {
  if (driver.deviceType == QRhiDriverInfo::CpuDevice) return true;
  // OpenGL tells no device type: the renderer's name does.
  const QByteArray name = driver.deviceName.toLower();
  return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
         name.contains("software rasterizer") || name.contains("swiftshader");
}

}  // namespace

bool I420Node::canDraw(QQuickWindow& window) {
  QSGRendererInterface* renderer = window.rendererInterface();
  // The resource asked for below is a `QRhi` only with an API built on it; the software renderer
  // stops here.
  if (!renderer || !QSGRendererInterface::isApiRhiBased(renderer->graphicsApi())) return false;
  auto* rhi = static_cast<QRhi*>(renderer->getResource(&window, QSGRendererInterface::RhiResource));
  if (!rhi || !rhi->isTextureFormatSupported(QRhiTexture::R8)) return false;
  return drawsOnProcessorRasterisers || !rasterisesOnProcessor(rhi->driverInfo());
}

void I420Node::drawOnProcessorRasterisers() {
  drawsOnProcessorRasterisers = true;
}

I420Node::I420Node()
    : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4), material_(new I420Material) {
  setGeometry(&geometry_);
  setMaterial(material_);
  // The material is on the heap and goes with the node. The geometry is a member, so the matching
  // flag for geometry must stay unset.
  setFlag(OwnsMaterial);
}

// The picture must not be empty, as the chroma size is a divisor below. The three planes each keep
// a share of the owner, because each is uploaded separately.
void I420Node::setPicture(PicturePlanes picture) {
  size_ = picture.size;
  const QSize chroma = PicturePlanes::chromaSize(size_);
  for (int plane = 0; plane < 3; ++plane) {
    material_->planes[plane].setPlane(picture.planes[plane], picture.strides[plane],
                                      plane == 0 ? size_ : chroma, picture.owner);
  }
  // Even sizes give 1. A 5x3 picture has 3x2 chroma samples, which span 6x4 luma pixels, so the
  // scale is 5/6 by 3/4 and the colour stays aligned with the luma.
  material_->chromaScale = {static_cast<float>(size_.width()) / static_cast<float>(2 * chroma.width()),
                            static_cast<float>(size_.height()) / static_cast<float>(2 * chroma.height())};
  material_->fullRange = picture.fullRange;
  // Tells the renderer that the material has changed, so that the next frame picks up the new
  // planes.
  markDirty(DirtyMaterial);
}

void I420Node::setRect(const QRectF& rect) {
  QSGGeometry::updateTexturedRectGeometry(&geometry_, rect, QRectF(0, 0, 1, 1));
  markDirty(DirtyGeometry);
}

}  // namespace quorvane::app
