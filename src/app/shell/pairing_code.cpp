#include "app/shell/pairing_code.h"

#include <qrcodegen/qrcodegen.hpp>

#include <QPainter>
#include <QUrl>

namespace quorvane::app {

namespace {

const QColor kModuleInk(9, 9, 11);

}  // namespace

QString PairingPayload::encodeComponent(const QString& value) {
  // Blanks pass the percent encoding untouched and then become "+"; a typed "+" is sent as %2B.
  QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
  encoded.replace(' ', '+');
  return QString::fromLatin1(encoded);
}

QString PairingPayload::link() const {
  QString text = QStringLiteral("quorvane://connect?id=") + encodeComponent(deviceId) +
                 QStringLiteral("&pwd=") + encodeComponent(password);
  if (!lanIp.isEmpty()) {
    text += QStringLiteral("&ip=") + encodeComponent(lanIp + u':' + QString::number(udpPort));
  }
  const QString name = hostName.trimmed();
  if (!name.isEmpty()) text += QStringLiteral("&name=") + encodeComponent(name);
  return text;
}

QrMatrix QrMatrix::encode(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  try {
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
        {qrcodegen::QrSegment::makeBytes(data)}, qrcodegen::QrCode::Ecc::MEDIUM,
        qrcodegen::QrCode::MIN_VERSION, qrcodegen::QrCode::MAX_VERSION, -1, false);
    QrMatrix matrix;
    matrix.size = code.getSize();
    matrix.dark.resize(static_cast<size_t>(matrix.size * matrix.size));
    for (int row = 0; row < matrix.size; ++row) {
      for (int column = 0; column < matrix.size; ++column) {
        matrix.dark[static_cast<size_t>(row * matrix.size + column)] = code.getModule(column, row);
      }
    }
    return matrix;
  } catch (const qrcodegen::data_too_long&) {
    return {};
  }
}

PairingMatrix::PairingMatrix(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(false);
}

void PairingMatrix::setPayload(const QString& payload) {
  if (payload == payload_) return;
  payload_ = payload;
  matrix_ = QrMatrix::encode(payload);
  emit payloadChanged();
  update();
}

void PairingMatrix::paint(QPainter* painter) {
  if (matrix_.size == 0) return;
  painter->setRenderHint(QPainter::Antialiasing, false);
  const double cell = width() / (matrix_.size + 2 * kQuietModules);
  for (int row = 0; row < matrix_.size; ++row) {
    for (int column = 0; column < matrix_.size; ++column) {
      if (!matrix_.at(row, column)) continue;
      painter->fillRect(QRectF((column + kQuietModules) * cell, (row + kQuietModules) * cell,
                               cell + kSeamOverlap, cell + kSeamOverlap),
                        kModuleInk);
    }
  }
}

}  // namespace quorvane::app
