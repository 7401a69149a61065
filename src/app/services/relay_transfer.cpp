#include "app/services/relay_transfer.h"

#include <algorithm>

namespace quorvane::app {
namespace {

const QString kIncomplete = QStringLiteral("传输不完整，请重试");
const QString kFailed = QStringLiteral("操作失败");
constexpr qint64 kBannerIntervalMs = 100;
constexpr double kShortestSpeedSample = 0.05;

}  // namespace

RelayTransfer::RelayTransfer(RelayHooks hooks) : hooks_(std::move(hooks)) {
  done_.start();
}

Pending<void> RelayTransfer::download(RelayHooks hooks, const QString& remotePath, const QString& partPath,
                                      qint64 expectedSize) {
  auto transfer = std::make_shared<RelayTransfer>(std::move(hooks));
  Pending<void> done = transfer->done_.future();
  transfer->remotePath_ = remotePath;
  transfer->expected_ = expectedSize;
  transfer->file_.setFileName(partPath);
  if (!transfer->file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    transfer->fail(transfer->file_.errorString());
  } else {
    transfer->nextDownloadChunk();
  }
  return done;
}

Pending<void> RelayTransfer::upload(RelayHooks hooks, const QString& localPath, const QString& remotePath) {
  auto transfer = std::make_shared<RelayTransfer>(std::move(hooks));
  Pending<void> done = transfer->done_.future();
  transfer->remotePath_ = remotePath;
  transfer->file_.setFileName(localPath);
  if (!transfer->file_.open(QIODevice::ReadOnly)) {
    transfer->fail(transfer->file_.errorString());
    return done;
  }
  transfer->expected_ = transfer->file_.size();
  if (transfer->expected_ > 0) {
    transfer->nextUploadChunk();
    return done;
  }
  // An empty file is one request that only names it.
  const RelayHooks& own = transfer->hooks_;
  own.rpc({.op = QStringLiteral("write_chunk"), .path = remotePath, .conflict = QStringLiteral("rename")})
      .then(own.context,
            [transfer](const Json&) {
              transfer->report(0, true);
              transfer->file_.close();
              transfer->succeed();
            })
      .onFailed(hooks.context,
                [transfer](const std::exception& failure) { transfer->fail(failureText(failure, kFailed)); });
  return done;
}

void RelayTransfer::nextDownloadChunk() {
  if (hooks_.stopped()) {
    endDownload();
    return;
  }
  auto self = shared_from_this();
  hooks_
      .rpc({.op = QStringLiteral("read_chunk"), .path = remotePath_, .offset = moved_, .length = kChunkBytes})
      .then(hooks_.context, [self](const Json& reply) { self->onDownloadChunk(reply); })
      .onFailed(hooks_.context,
                [self](const std::exception& failure) { self->fail(failureText(failure, kFailed)); });
}

void RelayTransfer::onDownloadChunk(const Json& reply) {
  if (const auto total = jsonCount(reply, "total_size"); total && *total > 0) expected_ = *total;
  const auto decoded = QByteArray::fromBase64Encoding(jsonText(reply, "data_b64").toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    fail(kFailed);
    return;
  }
  const QByteArray& data = *decoded;
  if (!data.isEmpty() && file_.write(data) != data.size()) {
    fail(file_.errorString());
    return;
  }
  moved_ += data.size();
  const bool eof = isJsonTrue(reply, "eof");
  report(moved_, eof);
  if (eof || data.isEmpty()) {
    endDownload();
  } else {
    nextDownloadChunk();
  }
}

void RelayTransfer::endDownload() {
  const bool flushed = file_.flush();
  file_.close();
  if (hooks_.stopped()) {
    QFile::remove(file_.fileName());
    succeed();
  } else if (!flushed) {
    fail(file_.errorString());
  } else if (expected_ >= 1 && moved_ < expected_) {
    fail(kIncomplete);
  } else {
    succeed();
  }
}

void RelayTransfer::nextUploadChunk() {
  if (moved_ >= expected_ || hooks_.stopped()) {
    endUpload();
    return;
  }
  const QByteArray data = file_.read(std::min(kChunkBytes, expected_ - moved_));
  if (data.isEmpty()) {
    endUpload();
    return;
  }
  auto self = shared_from_this();
  const qint64 bytes = data.size();
  hooks_
      .rpc({.op = QStringLiteral("write_chunk"),
            .path = remotePath_,
            .conflict = firstChunk_ ? QStringLiteral("rename") : QString(),
            .offset = moved_,
            .dataB64 = QString::fromLatin1(data.toBase64())})
      .then(hooks_.context, [self, bytes](const Json& reply) { self->onUploadChunk(reply, bytes); })
      .onFailed(hooks_.context,
                [self](const std::exception& failure) { self->fail(failureText(failure, kFailed)); });
}

void RelayTransfer::onUploadChunk(const Json& reply, qint64 bytes) {
  // The remote side may have chosen another name for the first chunk; the rest follows it there.
  if (std::exchange(firstChunk_, false)) {
    const QString chosen = jsonText(reply, "path");
    if (!chosen.isEmpty()) remotePath_ = chosen;
  }
  moved_ += bytes;
  report(moved_, moved_ >= expected_);
  nextUploadChunk();
}

void RelayTransfer::endUpload() {
  const bool stopped = hooks_.stopped();
  file_.close();
  if (!stopped && moved_ < expected_) {
    fail(kIncomplete);
  } else {
    succeed();
  }
}

void RelayTransfer::report(qint64 moved, bool last) {
  const double progress = expected_ < 1 ? 1.0 : std::clamp(static_cast<double>(moved) / expected_, 0.0, 1.0);
  const qint64 elapsedMs = hooks_.stopwatch->elapsed();
  const double seconds = elapsedMs / 1000.0;
  const double speed = seconds > kShortestSpeedSample ? moved / seconds : 0;
  const bool onBanner = last || elapsedMs - lastBannerMs_ >= kBannerIntervalMs;
  if (onBanner) lastBannerMs_ = elapsedMs;
  hooks_.progress(progress, speed, onBanner);
}

void RelayTransfer::succeed() {
  done_.finish();
}

void RelayTransfer::fail(const QString& message) {
  if (file_.isOpen()) file_.close();
  done_.setException(std::make_exception_ptr(UserFacingError(message)));
  done_.finish();
}

}  // namespace quorvane::app
