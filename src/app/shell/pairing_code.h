#pragma once

#include <QtQml/qqmlregistration.h>

#include <QQuickPaintedItem>
#include <QString>
#include <vector>

namespace quorvane::app {

/// What a phone scans to connect to this computer.
struct PairingPayload {
  QString deviceId;  ///< The plain nine digits.
  QString password;
  QString lanIp;     ///< Left out when empty.
  int udpPort = 0;   ///< The stored port that the agent is started with.
  QString hostName;  ///< Trimmed here; left out when blank.

  /// "quorvane://connect?id=…&pwd=…[&ip=…][&name=…]", each value a URL query component.
  [[nodiscard]] QString link() const;
  /// UTF-8 letters, digits and "-._~" as they are, a blank as "+", every other byte as "%XX".
  [[nodiscard]] static QString encodeComponent(const QString& value);
};

/// The dark modules of a QR code (byte mode, level M, smallest version, the standard's mask),
/// row by row; empty when the text does not fit.
struct QrMatrix {
  int size = 0;
  std::vector<bool> dark;

  [[nodiscard]] static QrMatrix encode(const QString& text);
  [[nodiscard]] bool at(int row, int column) const { return dark[static_cast<size_t>(row * size + column)]; }
};

/// Draws `payload` as a QR code over its width, with a quiet zone of two modules and no light
/// modules, so that what lies under it shows through. Main thread.
class PairingMatrix : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString payload READ payload WRITE setPayload NOTIFY payloadChanged)
  Q_PROPERTY(int modules READ modules NOTIFY payloadChanged)

 public:
  static constexpr int kQuietModules = 2;
  static constexpr double kSeamOverlap = 0.35;

  explicit PairingMatrix(QQuickItem* parent = nullptr);

  [[nodiscard]] const QString& payload() const { return payload_; }
  void setPayload(const QString& payload);
  [[nodiscard]] int modules() const { return matrix_.size; }
  void paint(QPainter* painter) override;

 signals:
  void payloadChanged();

 private:
  QString payload_;
  QrMatrix matrix_;
};

}  // namespace quorvane::app
