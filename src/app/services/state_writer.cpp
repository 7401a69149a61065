#include "app/services/state_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace quorvane::app {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

template <typename Result>
void deliver(QObject* context, std::function<void(Result)> done, Result result) {
  QMetaObject::invokeMethod(
      context, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
      Qt::QueuedConnection);
}

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype offset = 0;
  while (offset < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    offset += written;
  }
  return true;
}

/// Makes the rename itself survive a power loss. A failure here leaves a whole file either way.
void syncFolder(const QByteArray& path) {
  const QByteArray folder = QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit();
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool writeNewFile(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
  if (fd < 0) return false;
  // An older file of that name may have kept wider rights.
  const bool ok = ::fchmod(fd, kOwnerOnly) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool StateWriter::replaceFile(const QString& path, const QByteArray& bytes) {
  const QByteArray target = path.toLocal8Bit();
  const QByteArray temporary = target + ".tmp";
  if (!writeNewFile(temporary, bytes) || ::rename(temporary.constData(), target.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  syncFolder(target);
  return true;
}

void StateWriter::read(const QString& path, QObject* context, std::function<void(Contents)> done) {
  queue_.post([path, context, done = std::move(done)]() mutable {
    Contents contents;
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      contents.kind = errno == ENOENT ? Contents::Kind::Missing : Contents::Kind::Unreadable;
    } else {
      contents.kind = Contents::Kind::Read;
      char buffer[16384];
      for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) contents.kind = Contents::Kind::Unreadable;
        if (count <= 0) break;
        contents.bytes.append(buffer, count);
      }
      ::close(fd);
    }
    deliver(context, std::move(done), std::move(contents));
  });
}

void StateWriter::write(const QString& path, QByteArray bytes, QObject* context,
                        std::function<void(bool)> done) {
  queue_.post([path, bytes = std::move(bytes), context, done = std::move(done)]() mutable {
    deliver(context, std::move(done), replaceFile(path, bytes));
  });
}

void StateWriter::keepAside(const QString& path, const QString& asidePath, std::optional<QByteArray> bytes) {
  queue_.post([path, asidePath, bytes = std::move(bytes)] {
    const QByteArray aside = asidePath.toLocal8Bit();
    if (bytes) {
      (void)writeNewFile(aside, *bytes);
    } else {
      (void)::rename(path.toLocal8Bit().constData(), aside.constData());
    }
  });
}

}  // namespace quorvane::app
