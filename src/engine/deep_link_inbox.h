#pragma once

#include <QString>
#include <functional>

namespace quorvane::engine {

/// Keeps the last accepted link until the user interface asks for it, and reports each one as it
/// comes. Main thread.
class DeepLinkInbox {
 public:
  static constexpr const char* kScheme = "quorvane://";

  /// `report` gets each accepted link.
  explicit DeepLinkInbox(std::function<void(const QString& link)> report) : report_(std::move(report)) {}

  /// A link of our scheme, or one that names a join page; anything else is ignored.
  void handle(const QString& link);
  /// The pending link, or the empty text; either way nothing is pending afterwards.
  [[nodiscard]] QString take();

 private:
  std::function<void(const QString&)> report_;
  QString pending_;
};

/// What the desktop hands us as a link: only text that begins with our scheme, in lower case.
[[nodiscard]] bool isSchemeLink(const QString& text);

}  // namespace quorvane::engine
