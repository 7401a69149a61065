#pragma once

#include <QStringList>
#include <ostream>

#include "app/services/engine_double/engine_double.h"
#include "app/services/remote_engine.h"

/// Lets failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace quorvane::test {

/// One engine for the whole test program, installed for every test: the corner panel's service
/// listens to it for the life of the process. Each call forgets earlier calls and answers.
inline EngineDouble& sessionEngine() {
  static EngineDouble* engine = new EngineDouble;
  app::RemoteEngine::install(*engine, *engine);
  engine->forgetCalls();
  engine->answer("connectP2p", [](const QVariant&) { return app::MethodAnswer::of(true); });
  engine->answer("getTextureId", [](const QVariant&) { return app::MethodAnswer::of(qint64{-1}); });
  return *engine;
}

/// The input the engine was asked to send, one readable line per call, such as "move 16384 32768",
/// "button 1 down 16384 32768", "wheel 65416 0", "key 65 up" or "text é".
inline QStringList inputLines(const EngineDouble& engine) {
  QStringList lines;
  for (const auto& call : engine.calls()) {
    const QVariantMap args = call.arguments.toMap();
    const auto number = [&](const char* key) { return QString::number(args.value(key).toLongLong()); };
    if (call.method == "sendText") {
      lines << "text " + args.value("text").toString();
      continue;
    }
    if (call.method != "sendInput") continue;
    const qint64 flags = args.value("flags").toLongLong();
    switch (args.value("kind").toInt()) {
      case 1:
        lines << "move " + number("data1") + " " + number("data2");
        break;
      case 2:
        lines << "button " + number("data1") + ((flags & 1) != 0 ? " down " : " up ") + number("data2") +
                     " " + number("data3");
        break;
      case 3:
        lines << "wheel " + number("data1") + " " + number("data2");
        break;
      case 4:
        lines << "key " + number("data1") + ((flags & 1) != 0 ? " down" : " up");
        break;
      default:
        lines << "unknown";
    }
  }
  return lines;
}

}  // namespace quorvane::test
