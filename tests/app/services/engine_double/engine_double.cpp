/*
 * Plays the engine side of both channels in memory. A call is recorded, then either parked because
 * a hold matches it or answered at once, inside invokeMethod, by the handler kept under its name;
 * release() later sends parked calls through the same handlers. Events go straight to the one
 * listener there is. Since calls and answers share the caller's stack, an answer may call back
 * into the double before it returns.
 */
#include "app/services/engine_double/engine_double.h"

#include <QByteArray>

namespace quorvane::test {
namespace {

using app::MethodAnswer;

// Marks a sealed text, so that open() can tell one from other base64 text.
constexpr char kSealMark[] = "qv-sealed:";

QString textArgument(const QVariant& arguments, const char* key) {
  return arguments.toMap().value(QString::fromLatin1(key)).toString();
}

}  // namespace

EngineDouble::EngineDouble() {
  const auto answersTrue = [](const QVariant&) { return MethodAnswer::of(true); };
  for (const char* method : {"connectP2p", "disconnect", "updateConfig", "requestKeyframe", "sendText",
                             "sendInput", "syncClipboardText", "setAudioMuted", "setDisplayScale",
                             "setForceRelay", "setSystemBars", "hudShowOrUpdateCard", "hudDismissCard",
                             "cancelP2pFileTransfer", "hudOpenFile", "hudRevealInFolder"}) {
    handlers_[QString::fromLatin1(method)] = answersTrue;
  }
  // Captures this and reads filesDir at call time, so a test may set it after construction.
  handlers_[QStringLiteral("getAppFilesDir")] = [this](const QVariant&) {
    return MethodAnswer::of(filesDir);
  };
  handlers_[QStringLiteral("getTextureId")] = [](const QVariant&) { return MethodAnswer::of(qint64(-1)); };
  handlers_[QStringLiteral("readLogs")] = [](const QVariant&) { return MethodAnswer::of(QString()); };
  handlers_[QStringLiteral("getInitialDeepLink")] = [](const QVariant&) {
    return MethodAnswer::of(QString());
  };
  handlers_[QStringLiteral("startP2pFileTransfer")] = [](const QVariant&) { return MethodAnswer::of(false); };
  handlers_[QStringLiteral("dpapiProtect")] = [this](const QVariant& arguments) {
    return MethodAnswer::of(keyStoreLocked ? QString() : seal(textArgument(arguments, "plain")));
  };
  handlers_[QStringLiteral("dpapiUnprotect")] = [this](const QVariant& arguments) {
    return MethodAnswer::of(keyStoreLocked ? QString() : open(textArgument(arguments, "cipherB64")));
  };
  handlers_[QStringLiteral("saveToDownloads")] = [](const QVariant& arguments) {
    return MethodAnswer::of(textArgument(arguments, "srcPath"));
  };
}

void EngineDouble::invokeMethod(const QString& method, const QVariant& arguments, Answer answer) {
  // Recorded before the hold is looked at, so a waiting call already counts in calls().
  calls_.append({method, arguments});
  if (const auto held = held_.constFind(method); held != held_.constEnd() && (*held)(arguments)) {
    waiting_.emplace_back(Call{method, arguments}, std::move(answer));
    return;
  }
  answer(answerFor(method, arguments));
}

MethodAnswer EngineDouble::answerFor(const QString& method, const QVariant& arguments) {
  const auto handler = handlers_.constFind(method);
  if (handler == handlers_.constEnd()) return MethodAnswer::notImplemented();
  return (*handler)(arguments);
}

int EngineDouble::release() {
  // Holds go first: a call made by an answer below is then answered at once, not parked behind the
  // loop.
  held_.clear();
  int answered = 0;
  while (!waiting_.empty()) {
    auto [call, answer] = std::move(waiting_.front());
    waiting_.pop_front();
    // The handler runs now, not when the call came, so a key store locked in between answers as
    // locked.
    answer(answerFor(call.method, call.arguments));
    ++answered;
  }
  return answered;
}

QList<EngineDouble::Call> EngineDouble::callsOf(const QString& method) const {
  QList<Call> matching;
  for (const Call& call : calls_) {
    if (call.method == method) matching.append(call);
  }
  return matching;
}

void EngineDouble::listen(Sink sink) {
  ++listenCount_;
  sink_ = std::move(sink);
}

void EngineDouble::cancel() {
  ++cancelCount_;
  sink_ = nullptr;
}

void EngineDouble::emitEvent(const QVariantMap& payload) {
  if (sink_) sink_(payload);
}

QString EngineDouble::seal(const QString& plain) {
  QByteArray bytes = QByteArray(kSealMark) + plain.toUtf8();
  // XOR with one value undoes itself, so open() repeats this step. Sealing "ab" scrambles 10 + 2 =
  // 12 bytes, which make 16 base64 characters.
  for (char& byte : bytes) byte = static_cast<char>(byte ^ 0x5a);
  return QString::fromLatin1(bytes.toBase64());
}

QString EngineDouble::open(const QString& sealed) {
  const auto decoded =
      QByteArray::fromBase64Encoding(sealed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QByteArray bytes = decoded.decoded;
  for (char& byte : bytes) byte = static_cast<char>(byte ^ 0x5a);
  if (!bytes.startsWith(kSealMark)) return {};
  // sizeof counts the closing zero, hence 11 - 1 = 10 bytes skipped.
  return QString::fromUtf8(bytes.mid(int(sizeof(kSealMark) - 1)));
}

}  // namespace quorvane::test
