#include "app/design/shape_items.h"

#include <QFile>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>
#include <cmath>

#include "app/design/layout_rules.h"
#include "app/design/squircle.h"

namespace quorvane::app::design {
namespace {

QPainterPath shapePath(int kind, const QRectF& rect, double radius, bool topOnly) {
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  switch (kind) {
    case QvShape::Stadium: {
      const double r = std::min(rect.width(), rect.height()) / 2;
      path.addRoundedRect(rect, r, r);
      return path;
    }
    case QvShape::Circle:
      path.addEllipse(rect);
      return path;
    case QvShape::LeftRounded:
      return leftRoundedPath(rect, radius);
    default:
      return squirclePath(rect, radius, topOnly);
  }
}

QRectF shrunk(const QRectF& rect, double by) {
  return rect.adjusted(by, by, -by, -by);
}

/// Three box blurs in a row come close to a Gaussian of `sigma`; done on the alpha channel only.
void blurAlpha(QImage& image, double sigma) {
  if (sigma <= 0) return;
  const int box = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  const int width = image.width(), height = image.height();
  std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
  const auto pass = [&](bool horizontal) {
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    for (int l = 0; l < lines; ++l) {
      const auto at = [&](int i) -> uchar& {
        return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l];
      };
      for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
      int sum = 0;
      const int window = 2 * box + 1;
      for (int i = -box; i <= box; ++i) sum += line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
      for (int i = 0; i < length; ++i) {
        at(i) = static_cast<uchar>(sum / window);
        sum += line[static_cast<std::size_t>(std::min(i + box + 1, length - 1))];
        sum -= line[static_cast<std::size_t>(std::max(i - box, 0))];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(true);
    pass(false);
  }
}

/// The toolkit's shadows are given as a blur radius; this is the Gaussian's sigma for it.
double sigmaOf(double blurRadius) {
  return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

}  // namespace

QvSquircle::QvSquircle(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QvSquircle::changed, this, [this] { update(); });
}

template <typename T>
void QvSquircle::set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void QvSquircle::setShape(int v) {
  set(shape_, v);
}
void QvSquircle::setRadius(double v) {
  set(radius_, v);
}
void QvSquircle::setTopOnly(bool v) {
  set(topOnly_, v);
}
void QvSquircle::setColor(const QColor& v) {
  set(color_, v);
}
void QvSquircle::setGradientTop(const QColor& v) {
  set(gradientTop_, v);
}
void QvSquircle::setGradientBottom(const QColor& v) {
  set(gradientBottom_, v);
}
void QvSquircle::setBorderColor(const QColor& v) {
  set(borderColor_, v);
}
void QvSquircle::setBorderWidth(double v) {
  set(borderWidth_, v);
}
void QvSquircle::setEdgeStyle(int v) {
  set(edgeStyle_, v);
}
void QvSquircle::setEdgeRadius(double v) {
  set(edgeRadius_, v);
}
void QvSquircle::setEdgeWidth(double v) {
  set(edgeWidth_, v);
}

void QvSquircle::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  const QPainterPath outline = shapePath(shape_, box, radius_, topOnly_);
  const bool gradientFill = gradientTop_.isValid() && gradientBottom_.isValid() &&
                            (gradientTop_.alpha() > 0 || gradientBottom_.alpha() > 0);
  if (gradientFill) {
    QLinearGradient gradient(0, 0, 0, box.height());
    gradient.setColorAt(0, gradientTop_);
    gradient.setColorAt(1, gradientBottom_);
    painter->fillPath(outline, gradient);
  } else if (color_.alpha() > 0) {
    painter->fillPath(outline, color_);
  }
  if (borderWidth_ > 0 && borderColor_.alpha() > 0) {
    painter->strokePath(shapePath(shape_, shrunk(box, borderWidth_ / 2), radius_, topOnly_),
                        QPen(borderColor_, borderWidth_));
  }
  if (edgeStyle_ != QvShape::NoEdge && edgeWidth_ > 0) {
    QLinearGradient gradient(0, 0, 0, box.height());
    if (edgeStyle_ == QvShape::DarkEdge) {
      gradient.setColorAt(0, QColor(255, 255, 255, qRound(0.14 * 255)));
      gradient.setColorAt(1, QColor(255, 255, 255, qRound(0.03 * 255)));
    } else {
      gradient.setColorAt(0, QColor(255, 255, 255, qRound(0.55 * 255)));
      gradient.setColorAt(1, QColor(0, 0, 0, qRound(0.05 * 255)));
    }
    const double edgeRadius = edgeRadius_ >= 0 ? edgeRadius_ : radius_;
    painter->strokePath(squirclePath(shrunk(box, edgeWidth_ / 2), edgeRadius, topOnly_),
                        QPen(QBrush(gradient), edgeWidth_));
  }
}

QvShadow::QvShadow(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &QvShadow::changed, this, [this] { update(); });
}

void QvShadow::setShape(int v) {
  if (v == shape_) return;
  shape_ = v;
  emit changed();
}
void QvShadow::setRadius(double v) {
  if (v == radius_) return;
  radius_ = v;
  emit changed();
}
void QvShadow::setTopOnly(bool v) {
  if (v == topOnly_) return;
  topOnly_ = v;
  emit changed();
}
void QvShadow::setShadows(const QVariantList& v) {
  if (v == shadows_) return;
  shadows_ = v;
  emit changed();
}

double QvShadow::extent() const {
  double reach = 0;
  for (const QVariant& entry : shadows_) {
    const QVariantMap shadow = entry.toMap();
    const double offset =
        std::max(std::abs(shadow.value("x").toDouble()), std::abs(shadow.value("y").toDouble()));
    reach = std::max(reach, 3 * sigmaOf(shadow.value("blur").toDouble()) + offset);
  }
  return std::ceil(reach);
}

void QvShadow::paint(QPainter* painter) {
  const double margin = extent();
  const QRectF shapeBox = shrunk(QRectF(0, 0, width(), height()), margin);
  if (shapeBox.isEmpty()) return;
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1;
  const QSize pixels(static_cast<int>(std::ceil(width() * ratio)),
                     static_cast<int>(std::ceil(height() * ratio)));
  for (const QVariant& entry : shadows_) {
    const QVariantMap shadow = entry.toMap();
    const QColor color = shadow.value("color").value<QColor>();
    if (color.alpha() == 0) continue;
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter maskPainter(&mask);
      maskPainter.setRenderHint(QPainter::Antialiasing);
      maskPainter.scale(ratio, ratio);
      maskPainter.translate(shadow.value("x").toDouble(), shadow.value("y").toDouble());
      maskPainter.fillPath(shapePath(shape_, shapeBox, radius_, topOnly_), Qt::black);
    }
    blurAlpha(mask, sigmaOf(shadow.value("blur").toDouble()) * ratio);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
      QPainter tint(&tinted);
      tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      tint.drawImage(0, 0, mask);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
  }
}

QvIcon::QvIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QvIcon::changed, this, [this] { update(); });
}

namespace {
QString iconPath(const QString& name) {
  return QStringLiteral(":/qt/qml/Quorvane/Design/icons/%1.svg").arg(name);
}
}  // namespace

bool QvIcon::valid() const {
  return !name_.isEmpty() && QFile::exists(iconPath(name_));
}

void QvIcon::setName(const QString& v) {
  if (v == name_) return;
  name_ = v;
  emit changed();
}

void QvIcon::setColor(const QColor& v) {
  if (v == color_) return;
  color_ = v;
  emit changed();
}

void QvIcon::paint(QPainter* painter) {
  if (!valid() || width() <= 0 || height() <= 0) return;
  QSvgRenderer renderer(iconPath(name_));
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1;
  QImage glyph(QSize(qCeil(width() * ratio), qCeil(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  {
    QPainter draw(&glyph);
    renderer.render(&draw);
    draw.setCompositionMode(QPainter::CompositionMode_SourceIn);
    draw.fillRect(glyph.rect(), color_);
  }
  painter->drawImage(QRectF(0, 0, width(), height()), glyph);
}

QvSparklinePainter::QvSparklinePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QvSparklinePainter::changed, this, [this] { update(); });
}

void QvSparklinePainter::setValues(const QVariantList& v) {
  if (v == values_) return;
  values_ = v;
  emit changed();
}

void QvSparklinePainter::setColor(const QColor& v) {
  if (v == color_) return;
  color_ = v;
  emit changed();
}

namespace {
std::vector<QPointF> pointsOf(const QVariantList& values, const QSizeF& size) {
  std::vector<double> numbers;
  numbers.reserve(static_cast<std::size_t>(values.size()));
  for (const QVariant& value : values) numbers.push_back(value.toDouble());
  return sparklinePoints(numbers, size);
}
}  // namespace

QVariantList QvSparklinePainter::points() const {
  QVariantList result;
  for (const QPointF& point : pointsOf(values_, size())) result.append(point);
  return result;
}

void QvSparklinePainter::paint(QPainter* painter) {
  const auto points = pointsOf(values_, size());
  if (points.empty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  QColor stroke = color_;
  stroke.setAlphaF(stroke.alphaF() * 0.88F);
  QPen pen(stroke, 1.25);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter->setPen(pen);
  painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

QImage decodeWallpaper(const QString& base64) {
  constexpr int kKept = 32;
  static QHash<QString, QImage> decoded;
  if (base64.isEmpty()) return {};
  const QString key = QStringLiteral("%1:%2").arg(base64.size()).arg(qHash(base64));
  if (const auto found = decoded.constFind(key); found != decoded.constEnd()) return *found;
  const auto bytes =
      QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  QImage image;
  if (bytes && !bytes.decoded.isEmpty()) image = QImage::fromData(bytes.decoded);
  if (decoded.size() > kKept) decoded.clear();
  decoded.insert(key, image);
  return image;
}

QvWallpaperPicture::QvWallpaperPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &QvWallpaperPicture::changed, this, [this] { update(); });
}

void QvWallpaperPicture::setBase64(const QString& v) {
  if (v == base64_) return;
  base64_ = v;
  picture_ = decodeWallpaper(v);
  emit changed();
}

void QvWallpaperPicture::setOnline(bool v) {
  if (v == online_) return;
  online_ = v;
  emit changed();
}

void QvWallpaperPicture::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (!picture_.isNull()) {
    const double scale = std::max(box.width() / picture_.width(), box.height() / picture_.height());
    const QSizeF shown(picture_.width() * scale, picture_.height() * scale);
    painter->drawImage(
        QRectF(QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2), shown),
        picture_);
    return;
  }
  // The generated wallpaper: a diagonal gradient with three soft blooms; blue online, slate offline.
  const std::array<QRgb, 3> ground = online_ ? std::array<QRgb, 3>{0xFF0A1628, 0xFF102A54, 0xFF1E4F9E}
                                             : std::array<QRgb, 3>{0xFF1A1D24, 0xFF232834, 0xFF2E3648};
  QLinearGradient diagonal(box.topLeft(), box.bottomRight());
  for (std::size_t i = 0; i < ground.size(); ++i)
    diagonal.setColorAt(static_cast<double>(i) / 2, QColor::fromRgba(ground[i]));
  painter->fillRect(box, diagonal);
  struct Bloom {
    double x, y, w, h;
    QRgb online, offline;
  };
  constexpr std::array<Bloom, 3> blooms{{{0.56, 0.52, 0.72, 0.86, 0x553B82F6, 0x3364748B},
                                         {0.44, 0.62, 0.62, 0.72, 0x442563EB, 0x28475569},
                                         {0.50, 0.42, 0.44, 0.52, 0x3860A5FA, 0x2294A3B8}}};
  painter->setPen(Qt::NoPen);
  for (const Bloom& bloom : blooms) {
    painter->setBrush(QColor::fromRgba(online_ ? bloom.online : bloom.offline));
    const QSizeF size(bloom.w * box.width(), bloom.h * box.height());
    painter->drawEllipse(QRectF(
        QPointF(bloom.x * box.width() - size.width() / 2, bloom.y * box.height() - size.height() / 2), size));
  }
}

}  // namespace quorvane::app::design
