#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>

namespace quorvane::app::design {

/// The outline kinds of the design system's surfaces.
namespace QvShape {
Q_NAMESPACE
QML_ELEMENT
enum Kind { Squircle, Stadium, Circle, LeftRounded };
Q_ENUM_NS(Kind)
enum EdgeStyle { NoEdge, DarkEdge, LightEdge };
Q_ENUM_NS(EdgeStyle)
}  // namespace QvShape

/// A surface's shape filled, outlined inside its edge and, when asked, with the gradient edge
/// stroke that glass and cards carry. It repaints only when one of its properties changes.
class QvSquircle : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int shape MEMBER shape_ WRITE setShape NOTIFY changed)
  Q_PROPERTY(double radius MEMBER radius_ WRITE setRadius NOTIFY changed)
  Q_PROPERTY(bool topOnly MEMBER topOnly_ WRITE setTopOnly NOTIFY changed)
  Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY changed)
  Q_PROPERTY(QColor gradientTop MEMBER gradientTop_ WRITE setGradientTop NOTIFY changed)
  Q_PROPERTY(QColor gradientBottom MEMBER gradientBottom_ WRITE setGradientBottom NOTIFY changed)
  Q_PROPERTY(QColor borderColor MEMBER borderColor_ WRITE setBorderColor NOTIFY changed)
  Q_PROPERTY(double borderWidth MEMBER borderWidth_ WRITE setBorderWidth NOTIFY changed)
  Q_PROPERTY(int edgeStyle MEMBER edgeStyle_ WRITE setEdgeStyle NOTIFY changed)
  Q_PROPERTY(double edgeRadius MEMBER edgeRadius_ WRITE setEdgeRadius NOTIFY changed)
  Q_PROPERTY(double edgeWidth MEMBER edgeWidth_ WRITE setEdgeWidth NOTIFY changed)

 public:
  explicit QvSquircle(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  void setShape(int v);
  void setRadius(double v);
  void setTopOnly(bool v);
  void setColor(const QColor& v);
  void setGradientTop(const QColor& v);
  void setGradientBottom(const QColor& v);
  void setBorderColor(const QColor& v);
  void setBorderWidth(double v);
  void setEdgeStyle(int v);
  void setEdgeRadius(double v);
  void setEdgeWidth(double v);

 signals:
  void changed();

 private:
  template <typename T>
  void set(T& field, const T& value);

  int shape_ = QvShape::Squircle;
  double radius_ = 0;
  bool topOnly_ = false;
  QColor color_ = Qt::transparent;
  QColor gradientTop_;
  QColor gradientBottom_;
  QColor borderColor_ = Qt::transparent;
  double borderWidth_ = 0;
  int edgeStyle_ = QvShape::NoEdge;
  double edgeRadius_ = -1;
  double edgeWidth_ = 0.8;
};

/// Shadows cast by a shape, each {color, x, y, blur}, drawn into a margin around the shape. The
/// item should stand `extent` beyond the shape on every side.
class QvShadow : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int shape MEMBER shape_ WRITE setShape NOTIFY changed)
  Q_PROPERTY(double radius MEMBER radius_ WRITE setRadius NOTIFY changed)
  Q_PROPERTY(bool topOnly MEMBER topOnly_ WRITE setTopOnly NOTIFY changed)
  Q_PROPERTY(QVariantList shadows MEMBER shadows_ WRITE setShadows NOTIFY changed)
  Q_PROPERTY(double extent READ extent NOTIFY changed)

 public:
  explicit QvShadow(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  [[nodiscard]] double extent() const;

  void setShape(int v);
  void setRadius(double v);
  void setTopOnly(bool v);
  void setShadows(const QVariantList& v);

 signals:
  void changed();

 private:
  int shape_ = QvShape::Squircle;
  double radius_ = 0;
  bool topOnly_ = false;
  QVariantList shadows_;
};

/// An icon of the app's outline set, tinted.
class QvIcon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name MEMBER name_ WRITE setName NOTIFY changed)
  Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)

 public:
  explicit QvIcon(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  [[nodiscard]] bool valid() const;

  void setName(const QString& v);
  void setColor(const QColor& v);

 signals:
  void changed();

 private:
  QString name_;
  QColor color_ = Qt::black;
};

/// The round-trip history of a live session as a small line chart.
class QvSparklinePainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList values MEMBER values_ WRITE setValues NOTIFY changed)
  Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY changed)

 public:
  explicit QvSparklinePainter(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  /// The chart's points for the present values and size.
  Q_INVOKABLE [[nodiscard]] QVariantList points() const;

  void setValues(const QVariantList& v);
  void setColor(const QColor& v);

 signals:
  void changed();

 private:
  QVariantList values_;
  QColor color_ = Qt::white;
};

/// A device's wallpaper, scaled to cover its box, or the generated wallpaper when there is no
/// picture or it cannot be decoded.
class QvWallpaperPicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString base64 MEMBER base64_ WRITE setBase64 NOTIFY changed)
  Q_PROPERTY(bool online MEMBER online_ WRITE setOnline NOTIFY changed)
  Q_PROPERTY(bool fallback READ fallback NOTIFY changed)

 public:
  explicit QvWallpaperPicture(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  [[nodiscard]] bool fallback() const { return picture_.isNull(); }

  void setBase64(const QString& v);
  void setOnline(bool v);

 signals:
  void changed();

 private:
  QString base64_;
  bool online_ = false;
  QImage picture_;
};

/// The picture in `base64`, decoded once per process for the same text; null when it is not one.
[[nodiscard]] QImage decodeWallpaper(const QString& base64);

}  // namespace quorvane::app::design
