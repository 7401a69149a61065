#include "app/models/stream_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::app {
namespace {

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

/// Reads the number keys; the first one that holds something else spoils the whole map.
class NumberReader {
 public:
  explicit NumberReader(const QVariantMap& map) : map_(map) {}

  double real(const QString& key, double fallback) {
    const QVariant value = map_.value(key);
    if (!value.isValid() || value.isNull()) return fallback;
    if (!isNumber(value)) {
      malformedKey_ = key;
      return fallback;
    }
    return value.toDouble();
  }

  int integer(const QString& key, int fallback) {
    const double value = std::trunc(real(key, fallback));
    if (std::isnan(value)) return 0;
    return static_cast<int>(
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
  }

  [[nodiscard]] const QString& malformedKey() const { return malformedKey_; }

 private:
  const QVariantMap& map_;
  QString malformedKey_;
};

bool isTrue(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  return value.typeId() == QMetaType::Bool && value.toBool();
}

QString textOr(const QVariantMap& map, const QString& key, const QString& fallback) {
  const QVariant value = map.value(key);
  if (!value.isValid() || value.isNull()) return fallback;
  return value.toString();
}

}  // namespace

std::optional<StreamStats> StreamStats::fromMap(const QVariantMap& map) {
  NumberReader numbers(map);
  StreamStats stats;
  stats.connected = isTrue(map, QStringLiteral("connected"));
  stats.failed = isTrue(map, QStringLiteral("failed"));
  stats.statusText = textOr(map, QStringLiteral("statusText"), QString());
  stats.fps = numbers.integer(QStringLiteral("fps"), 0);
  stats.rttMs = numbers.integer(QStringLiteral("rttMs"), 0);
  stats.bitrateMbps = numbers.real(QStringLiteral("bitrateMbps"), 0);
  stats.codecName = textOr(map, QStringLiteral("codecName"), QStringLiteral("-"));
  stats.hdrToneMapped = isTrue(map, QStringLiteral("hdrToneMapped"));
  stats.nativeHdr10 = isTrue(map, QStringLiteral("nativeHdr10"));
  stats.chroma444Active = isTrue(map, QStringLiteral("chroma444Active"));
  stats.virtualDisplayActive = isTrue(map, QStringLiteral("virtualDisplayActive"));
  stats.vddInstalled = isTrue(map, QStringLiteral("vddInstalled")) || stats.virtualDisplayActive;
  stats.videoWidth = numbers.integer(QStringLiteral("videoWidth"), 1920);
  stats.videoHeight = numbers.integer(QStringLiteral("videoHeight"), 1080);
  stats.isRelay = isTrue(map, QStringLiteral("isRelay"));
  stats.isLan = isTrue(map, QStringLiteral("isLanConnection")) || isTrue(map, QStringLiteral("isLan"));
  stats.transportMode = textOr(map, QStringLiteral("transportMode"), QString());
  stats.remoteCursorX = std::clamp(numbers.real(QStringLiteral("remoteCursorX"), 0.5), 0.0, 1.0);
  stats.remoteCursorY = std::clamp(numbers.real(QStringLiteral("remoteCursorY"), 0.5), 0.0, 1.0);
  stats.remoteCursorValid = isTrue(map, QStringLiteral("remoteCursorValid"));
  stats.gamepadCount = numbers.integer(QStringLiteral("gamepadCount"), 0);
  if (!numbers.malformedKey().isEmpty()) return std::nullopt;
  return stats;
}

}  // namespace quorvane::app
