#pragma once

#include <QStringList>

#include "app/services/engine_double/engine_double.h"

namespace quorvane::test {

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
