#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace quorvane::engine {

/// The desktop and media services that the channel's methods reach, besides the transport. They
/// answer failures in-band and raise nothing. Main thread.
class NativeServices {
 public:
  using Later = std::function<void(QVariant answer)>;

  virtual ~NativeServices() = default;

  [[nodiscard]] virtual int64_t textureId() const = 0;
  [[nodiscard]] virtual QString appFilesDir() const = 0;

  /// Each answers through `later` once, from the event loop.
  virtual void openExternalUrl(const QUrl& url, Later later) = 0;
  virtual void openVerification(const QUrl& url, Later later) = 0;
  virtual void pickFiles(bool several, Later later) = 0;

  /// The destination, or `source` when the copy failed.
  [[nodiscard]] virtual QString saveToDownloads(const QString& source, const QString& baseName) = 0;
  [[nodiscard]] virtual QVariantMap decodeCapabilities() = 0;
  [[nodiscard]] virtual bool sendWakePacket(const QString& mac) = 0;

  virtual void setDarkAppearance(bool dark) = 0;
  virtual void hideWindows() = 0;
  virtual void restoreWindows() = 0;
  virtual void quit() = 0;

  virtual void resetGamepadSession() = 0;
  virtual void showOrUpdateCard(const QVariantMap& card) = 0;
  virtual void dismissCard(const QString& id) = 0;
  [[nodiscard]] virtual bool revealInFolder(const QString& path) = 0;
  [[nodiscard]] virtual bool openFile(const QString& path) = 0;
};

}  // namespace quorvane::engine
