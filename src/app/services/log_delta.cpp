#include "app/services/log_delta.h"

#include <QRegularExpression>

namespace quorvane::app {
namespace log_delta {
namespace {

constexpr int kFingerprintLines = 3;
constexpr qsizetype kFingerprintChars = 300;

QString withoutTrailingSpace(const QString& line) {
  qsizetype end = line.size();
  while (end > 0 && line.at(end - 1).isSpace()) --end;
  return line.left(end);
}

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

QString tailFingerprint(const QString& text) {
  if (text.isEmpty()) return {};
  const QStringList lines = text.split(u'\n');
  QStringList taken;
  for (qsizetype i = lines.size() - 1; i >= 0 && taken.size() < kFingerprintLines; --i) {
    QString line = withoutTrailingSpace(lines[i]);
    if (!line.isEmpty()) taken.prepend(std::move(line));
  }
  const QString joined = taken.join(u'\n');
  return joined.size() > kFingerprintChars ? joined.right(kFingerprintChars) : joined;
}

QString trimUtf8Tail(const QString& text, qsizetype maxBytes) {
  if (text.isEmpty() || maxBytes < 1) return {};
  const QByteArray bytes = text.toUtf8();
  if (bytes.size() <= maxBytes) return text;
  qsizetype start = bytes.size() - maxBytes;
  while (start < bytes.size() && isContinuationByte(bytes.at(start))) ++start;
  return QString::fromUtf8(bytes.mid(start));
}

ClientLogDelta extractClientLogDelta(const QString& text, qsizetype offset, const QString& fingerprint) {
  if (text.isEmpty()) return {};
  ClientLogDelta result{.nextFingerprint = tailFingerprint(text), .nextLen = text.size()};
  const qsizetype length = text.size();
  if (offset <= 0 && fingerprint.isEmpty()) {
    result.delta = trimUtf8Tail(text, kMaxUploadBytes);
    return result;
  }
  if (offset > 0 && offset < length &&
      (fingerprint.isEmpty() || tailFingerprint(text.left(offset)) == fingerprint)) {
    result.delta = text.mid(offset);
    return result;
  }
  if (offset == length && result.nextFingerprint == fingerprint) return result;
  if (!fingerprint.isEmpty()) {
    if (const qsizetype at = text.lastIndexOf(fingerprint); at >= 0) {
      result.delta = text.mid(at + fingerprint.size());
      return result;
    }
  }
  result.delta = trimUtf8Tail(text, kUnanchoredBytes);
  return result;
}

}  // namespace log_delta

QString redactSecrets(QString text, const QStringList& secrets) {
  static const QString kHidden = QStringLiteral("***");
  // After a key such as password=, "token": or Authorization: Bearer, up to the next blank,
  // quote, comma or bracket.
  static const QRegularExpression keyed(
      QStringLiteral(
          R"re(((?:pass(?:word|wd)?|pwd|secret|token|authorization)"?\s*[=:]\s*"?(?:bearer\s+)?))re"
          R"re([^\s"',;&}\]]+)re"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression bearer(QStringLiteral(R"re((\bbearer\s+)[^\s"',;&}\]]+)re"),
                                         QRegularExpression::CaseInsensitiveOption);
  for (const QString& secret : secrets) {
    if (!secret.isEmpty()) text.replace(secret, kHidden);
  }
  text.replace(keyed, QStringLiteral("\\1") + kHidden);
  text.replace(bearer, QStringLiteral("\\1") + kHidden);
  return text;
}

}  // namespace quorvane::app
