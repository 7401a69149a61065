#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::app {

/// The part of the client log that came since the last upload.
struct ClientLogDelta {
  QString delta;
  QString nextFingerprint;  ///< Of the whole text now.
  qsizetype nextLen = 0;    ///< Characters of the whole text now.
};

/// Finding what is new in a log that keeps only its newest lines, so its start moves on between
/// two reads. Pure.
namespace log_delta {

/// A first upload sends at most this much of the log; the whole upload is held to it as well.
inline constexpr qsizetype kMaxUploadBytes = 245'760;
/// What a log that lost its anchor contributes.
inline constexpr qsizetype kUnanchoredBytes = 65'536;

/// The text after the place of the last upload, found by its length and its tail.
[[nodiscard]] ClientLogDelta extractClientLogDelta(const QString& text, qsizetype offset,
                                                   const QString& fingerprint);
/// The last three lines that are not blank, at most 300 characters of them.
[[nodiscard]] QString tailFingerprint(const QString& text);
/// The last `maxBytes` of the UTF-8 form, cut where a character starts.
[[nodiscard]] QString trimUtf8Tail(const QString& text, qsizetype maxBytes);

}  // namespace log_delta

/// Blanks out what an upload must never carry: each of `secrets` wherever it stands, and the value
/// after a key that names a password or a token. Pure.
[[nodiscard]] QString redactSecrets(QString text, const QStringList& secrets);

}  // namespace quorvane::app
