/*
 * Reads a list file once into a private in-memory copy, hashing the bytes as they are copied, and
 * records a stamp of size, time, identity and hash. ListSnapshot owns the memfd it made and closes
 * it when it goes; readPath() names that memfd through /proc and is usable only while the snapshot
 * lives. StampOf reuses the private constructor without a copy, so the hash is computed the same
 * way. CompareWithDisk compares stat fields first and reads the file again only when they differ.
 */
#include "jukebox/ListFile.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/playtable/ContentHash.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::app {

namespace {

// The bytes a data file's reader looks at.
constexpr std::size_t kMaxListBytes = playtable::kMaxDataFileBytes;

// mtimeNs combines seconds and nanoseconds into one number: tv_sec 2 and tv_nsec 5 give
// 2000000005.
DiskStamp stampOf(const struct stat& st, quint64 hash) {
    DiskStamp s;
    s.known = true;
    s.size = static_cast<qint64>(st.st_size);
    s.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.device = static_cast<quint64>(st.st_dev);
    s.inode = static_cast<quint64>(st.st_ino);
    s.hash = hash;
    return s;
}

// The regular file `path` opened for reading, with its fstat; -1 (errno set) when not.
int openList(const QString& path, struct stat& st) {
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return -1;
    // errno is saved across close() so the caller sees why fstat failed, not what close left
    // behind.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// How many bytes of a file of `size` bytes a reader looks at.
std::size_t listBytes(off_t size) {
    // A negative size counts as 0 bytes. A size above the cap is cut to it, so the hash covers
    // exactly the bytes a reader would take.
    return std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(size, 0)), kMaxListBytes);
}

// Copies up to `want` bytes of `from` into `to` (none when `to` is -1) piece by piece,
// hashing each piece while it is at hand; 0 or the errno of a failure.
int copyAndHash(int from, int to, std::size_t want, quint64& hash) {
    playtable::ContentHash hasher;
    // The buffer holds at most 256 KiB (1 << 18). With want 0 it is empty and the loop below never
    // runs, which yields the hash of no bytes.
    std::vector<char> buf(std::min<std::size_t>(want, std::size_t(1) << 18));
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(from, buf.data(), std::min(buf.size(), want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // End of file before `want` bytes (the file shrank after fstat) ends the copy without an
        // error; the hash covers what was read.
        if (n == 0)
            break;
        hasher.add(buf.data(), static_cast<std::size_t>(n));
        // Partial writes are resumed from `put`. A write of 0 bytes is reported as EIO rather than
        // retried, so the loop cannot spin.
        for (ssize_t put = 0; to >= 0 && put < n;) {
            const ssize_t w = ::write(to, buf.data() + put, static_cast<std::size_t>(n - put));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : EIO;
            put += w;
        }
        got += static_cast<std::size_t>(n);
    }
    hash = hasher.value();
    return 0;
}

} // namespace

ListSnapshot::ListSnapshot(const QString& path) : ListSnapshot(path, true) {}

// On any failure error_ holds the errno, fd_ stays -1 and stamp_ stays unknown.
ListSnapshot::ListSnapshot(const QString& path, bool keepCopy) {
    struct stat st {};
    const int from = openList(path, st);
    if (from < 0) {
        error_ = errno;
        return;
    }
    int copy = -1;
    if (keepCopy) {
        // MFD_CLOEXEC keeps the copy from being inherited by programs started later.
        copy = ::memfd_create("orbelo-list", MFD_CLOEXEC);
        if (copy < 0) {
            error_ = errno;
            ::close(from);
            return;
        }
    }
    quint64 hash = 0;
    error_ = copyAndHash(from, copy, listBytes(st.st_size), hash);
    ::close(from);
    if (error_ != 0) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    // The snapshot takes ownership of the memfd. With keepCopy false, fd_ stays -1, so ok() is
    // false even on success and only error() tells.
    fd_ = copy;
    stamp_ = stampOf(st, hash);
}

ListSnapshot::~ListSnapshot() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString ListSnapshot::readPath() const {
    return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

DiskStamp StampOf(const QString& path) {
    const ListSnapshot stamped(path, false);
    // error() is tested rather than ok(), because a stamp-only snapshot never has a descriptor.
    return stamped.error() == 0 ? stamped.stamp() : DiskStamp{};
}

DiskChange CompareWithDisk(const DiskStamp& remembered, const QString& path) {
    // With no remembered stamp there is nothing to compare, so the file counts as unchanged.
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
    // Only size and hash are compared, so a file that was touched, or copied back with the same
    // bytes, still counts as Same.
    const DiskStamp now = StampOf(path);
    if (!now.known)
        return DiskChange::Changed;
    return now.size == remembered.size && now.hash == remembered.hash ? DiskChange::Same
                                                                      : DiskChange::Changed;
}

} // namespace orbelo::app
