#include "jukebox/ListFile.h"

#include "orbelo/base/RegularFile.h"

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

// Everything a data file's reader can look at: the header, the play state, two position
// lists and the entry records, each at their largest (16-bit counts). Bytes after it are
// ignored by the reader, so a longer file is read only this far.
constexpr std::size_t kMaxListBytes = 16 + 24 + 2 + 2 * 32767 + 2 + 2 * 32767 + 2 + 408 * 32767;

// A 64-bit hash of bytes given piece by piece, to tell one file's contents from another's:
// four lanes of multiply-rotate rounds over 32-byte blocks, so that hashing a list of many
// megabytes costs less than copying it.
class Hasher {
public:
    void add(const char* p, std::size_t n) {
        total_ += n;
        if (held_ > 0) {
            const std::size_t take = std::min(kBlock - held_, n);
            std::memcpy(held_bytes_ + held_, p, take);
            held_ += take;
            p += take;
            n -= take;
            if (held_ < kBlock)
                return;
            block(held_bytes_);
            held_ = 0;
        }
        for (; n >= kBlock; n -= kBlock, p += kBlock)
            block(p);
        std::memcpy(held_bytes_, p, n);
        held_ = n;
    }

    quint64 value() const {
        quint64 h = rotl(lane_[0], 1) + rotl(lane_[1], 7) + rotl(lane_[2], 12) + rotl(lane_[3], 18);
        for (const quint64 lane : lane_)
            h = (h ^ round(0, lane)) * k1 + k3;
        h += total_;
        const char* p = held_bytes_;
        std::size_t left = held_;
        for (; left >= 8; left -= 8, p += 8)
            h = rotl(h ^ round(0, load(p)), 27) * k1 + k3;
        for (; left > 0; --left, ++p)
            h = rotl(h ^ (quint64(static_cast<unsigned char>(*p)) * k3), 11) * k1;
        h ^= h >> 33;
        h *= k2;
        h ^= h >> 29;
        h *= k3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::size_t kBlock = 32;
    static constexpr quint64 k1 = 0x9E3779B185EBCA87ULL;
    static constexpr quint64 k2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr quint64 k3 = 0x165667B19E3779F9ULL;

    static quint64 rotl(quint64 v, int r) { return (v << r) | (v >> (64 - r)); }
    static quint64 load(const char* p) {
        quint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static quint64 round(quint64 acc, quint64 in) { return rotl(acc + in * k2, 31) * k1; }
    void block(const char* p) {
        quint64 a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
        a = round(a, load(p));
        b = round(b, load(p + 8));
        c = round(c, load(p + 16));
        d = round(d, load(p + 24));
        lane_[0] = a;
        lane_[1] = b;
        lane_[2] = c;
        lane_[3] = d;
    }

    quint64 lane_[4] = {k1 + k2, k2, 0, 0 - k1};
    char held_bytes_[kBlock] = {};
    std::size_t held_ = 0;
    quint64 total_ = 0;
};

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
    return std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(size, 0)), kMaxListBytes);
}

// Copies up to `want` bytes of `from` into `to` (none when `to` is -1) piece by piece,
// hashing each piece while it is at hand; 0 or the errno of a failure.
int copyAndHash(int from, int to, std::size_t want, quint64& hash) {
    Hasher hasher;
    std::vector<char> buf(std::min<std::size_t>(want, std::size_t(1) << 18));
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(from, buf.data(), std::min(buf.size(), want - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        hasher.add(buf.data(), static_cast<std::size_t>(n));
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

ListSnapshot::ListSnapshot(const QString& path, bool keepCopy) {
    struct stat st {};
    const int from = openList(path, st);
    if (from < 0) {
        error_ = errno;
        return;
    }
    int copy = -1;
    if (keepCopy) {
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
    return stamped.error() == 0 ? stamped.stamp() : DiskStamp{};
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
