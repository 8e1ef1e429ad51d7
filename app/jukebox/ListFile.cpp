#include "jukebox/ListFile.h"

#include "orbelo/base/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::app {

namespace {

// Everything a data file's reader can look at: the header, the play state, two position
// lists and the entry records, each at their largest (16-bit counts). Bytes after it are
// ignored by the reader, so a longer file is read only this far.
constexpr std::size_t kMaxListBytes = 16 + 24 + 2 + 2 * 32767 + 2 + 2 * 32767 + 2 + 408 * 32767;

struct Bytes {
    std::string data;
    int error = 0;
    struct stat st {};
};

// Reads at most kMaxListBytes of the regular file `path`, with its fstat.
Bytes readList(const QString& path) {
    Bytes b;
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0) {
        b.error = errno;
        return b;
    }
    if (::fstat(fd, &b.st) != 0) {
        b.error = errno;
        ::close(fd);
        return b;
    }
    const std::size_t want = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<off_t>(b.st.st_size, 0)), kMaxListBytes);
    b.data.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, b.data.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            b.error = errno;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    b.data.resize(got);
    if (b.error != 0)
        b.data.clear();
    return b;
}

DiskStamp stampOf(const Bytes& b) {
    DiskStamp s;
    s.known = true;
    s.size = static_cast<qint64>(b.st.st_size);
    s.mtimeNs = static_cast<qint64>(b.st.st_mtim.tv_sec) * 1'000'000'000 + b.st.st_mtim.tv_nsec;
    s.device = static_cast<quint64>(b.st.st_dev);
    s.inode = static_cast<quint64>(b.st.st_ino);
    s.hash = std::hash<std::string_view>{}(b.data);
    return s;
}

} // namespace

ListSnapshot::ListSnapshot(const QString& path) {
    const Bytes b = readList(path);
    if (b.error != 0) {
        error_ = b.error;
        return;
    }
    fd_ = ::memfd_create("orbelo-list", MFD_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    std::size_t put = 0;
    while (put < b.data.size()) {
        const ssize_t n = ::write(fd_, b.data.data() + put, b.data.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            ::close(fd_);
            fd_ = -1;
            return;
        }
        put += static_cast<std::size_t>(n);
    }
    stamp_ = stampOf(b);
}

ListSnapshot::~ListSnapshot() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString ListSnapshot::readPath() const {
    return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

DiskStamp StampOf(const QString& path) {
    const Bytes b = readList(path);
    return b.error == 0 ? stampOf(b) : DiskStamp{};
}

DiskChange CompareWithDisk(const DiskStamp& remembered, const QString& path) {
    if (!remembered.known)
        return DiskChange::Same;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? DiskChange::Gone : DiskChange::Changed;
    const qint64 mtimeNs =
        static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (static_cast<qint64>(st.st_size) == remembered.size && mtimeNs == remembered.mtimeNs &&
        static_cast<quint64>(st.st_dev) == remembered.device &&
        static_cast<quint64>(st.st_ino) == remembered.inode)
        return DiskChange::Same;
    const DiskStamp now = StampOf(path);
    if (!now.known)
        return DiskChange::Changed;
    return now.size == remembered.size && now.hash == remembered.hash ? DiskChange::Same
                                                                      : DiskChange::Changed;
}

} // namespace orbelo::app
