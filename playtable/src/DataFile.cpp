// Reading and writing data files: a 16-byte header, the play state, the candidate list,
// the play order and the entry records, all little-endian.

#include "orbelo/playtable/PlayTable.h"

#include "orbelo/playtable/ContentHash.h"

#include "orbelo/base/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::playtable {

namespace {

constexpr char kHeaderWord[] = "ORBELO";
constexpr char kHeaderText[] = "ORBELO Binary";
constexpr std::size_t kHeaderSize = 16;

std::int16_t get16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
std::int32_t get32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
unsigned char* put16(unsigned char* out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out[0] = static_cast<unsigned char>(u & 0xff);
    out[1] = static_cast<unsigned char>(u >> 8);
    return out + 2;
}
unsigned char* put32(unsigned char* out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xff);
    return out + 4;
}

// Reads a file through one large buffer: a field costs a copy, not a system call.
class FileReader {
public:
    // `sizeHint`: the file's size, so a small file gets a small buffer.
    FileReader(int fd, std::size_t sizeHint)
        : fd_(fd), buf_(std::clamp<std::size_t>(sizeHint + 1, kEntryRecord, 1 << 20)) {}
    ~FileReader() { ::close(fd_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Every byte of the file's contents read from now on goes into `hash` as it arrives.
    void hashInto(ContentHash* hash) { hash_ = hash; }
    // Reads (and hashes) the rest of the file's contents.
    void drain() {
        while (fromFile_ < kMaxDataFileBytes && refill()) {
        }
    }

    // Copies up to n bytes; fewer only at the end of the file (or on a read error).
    std::size_t read(void* dst, std::size_t n) {
        if (len_ - pos_ >= n) { // the common case: a field inside the buffer
            std::memcpy(dst, buf_.data() + pos_, n);
            pos_ += n;
            return n;
        }
        auto* out = static_cast<unsigned char*>(dst);
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == len_ && !refill())
                break;
            const std::size_t take = std::min(n - done, len_ - pos_);
            std::memcpy(out + done, buf_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }

    // The next n bytes (n <= the buffer size) in place, or null when the file ends first; the
    // bytes that were there are then consumed.
    const unsigned char* next(std::size_t n) {
        if (len_ - pos_ < n) {
            std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
            len_ -= pos_;
            pos_ = 0;
            while (len_ < n && fill()) {
            }
            if (len_ < n) {
                pos_ = len_;
                return nullptr;
            }
        }
        const unsigned char* p = buf_.data() + pos_;
        pos_ += n;
        return p;
    }

private:
    bool refill() {
        pos_ = len_ = 0;
        return fill();
    }

    // Reads more bytes after those the buffer holds.
    bool fill() {
        while (!eof_) {
            const ssize_t r = ::read(fd_, buf_.data() + len_, buf_.size() - len_);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                eof_ = true;
                break;
            }
            const auto got = static_cast<std::size_t>(r);
            if (hash_ && fromFile_ < kMaxDataFileBytes)
                hash_->add(reinterpret_cast<const char*>(buf_.data() + len_),
                           std::min(got, kMaxDataFileBytes - fromFile_));
            fromFile_ += got;
            len_ += got;
            return true;
        }
        return false;
    }

    int fd_;
    std::vector<unsigned char> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    ContentHash* hash_ = nullptr;
    std::size_t fromFile_ = 0; // bytes read from the file so far
};

bool readCount(FileReader& in, std::int16_t& count) {
    unsigned char b[2];
    if (in.read(b, 2) != 2)
        return false;
    count = get16(b);
    return true;
}

// Reads a list of 16-bit positions; false when the count or a position is cut short.
bool readPositions(FileReader& in, std::vector<std::int16_t>& list) {
    std::int16_t n;
    if (!readCount(in, n))
        return false;
    if (n <= 0)
        return true;
    std::vector<unsigned char> bytes(2 * static_cast<std::size_t>(n));
    const std::size_t got = in.read(bytes.data(), bytes.size());
    list.reserve(got / 2);
    for (std::size_t i = 0; i + 1 < got; i += 2)
        list.push_back(get16(&bytes[i]));
    return got == bytes.size();
}

void decodeEntry(const unsigned char* rec, CPlayEntry& e) {
    e.flag = get32(rec);
    e.pri = get16(rec + 4);
    e.grp = get16(rec + 6);
    std::memcpy(e.file.data(), rec + 8, kFileField);
    std::memcpy(e.title.data(), rec + 8 + kFileField, kTitleField);
}

unsigned char* encodeEntry(const CPlayEntry& e, unsigned char* out) {
    out = put32(out, e.flag);
    out = put16(out, e.pri);
    out = put16(out, e.grp);
    std::memcpy(out, e.file.data(), kFileField);
    std::memcpy(out + kFileField, e.title.data(), kTitleField);
    return out + kFileField + kTitleField;
}

unsigned char* encodePositions(const std::vector<std::int16_t>& list, unsigned char* out) {
    out = put16(out, static_cast<std::int16_t>(list.size()));
    for (std::int16_t p : list)
        out = put16(out, p);
    return out;
}

// Where a section of the written file ends, to tell which one a failed write was in.
struct SectionEnds {
    std::size_t header, info, index, table;
};

std::int16_t codeForFailureAt(std::size_t offset, const SectionEnds& ends) {
    if (offset < ends.header)
        return kHeader;
    if (offset < ends.info)
        return kWriteInfo;
    if (offset < ends.index)
        return kWriteIndex;
    if (offset < ends.table)
        return kWriteTable;
    return kWriteEntry;
}

} // namespace

namespace {

// What a data file holds, read into `entries` (its items and play state), `candidates` and
// `order`, which the caller has emptied. A failure leaves whatever part was read.
std::int16_t readSections(FileReader& in, CEntryArray& entries,
                          std::vector<std::int16_t>& candidates, std::vector<std::int16_t>& order) {
    unsigned char header[kHeaderSize];
    if (in.read(header, kHeaderSize) != kHeaderSize ||
        std::memcmp(header, kHeaderWord, std::strlen(kHeaderWord)) != 0)
        return kHeader;

    std::array<std::uint8_t, PlayState::kSize> info = entries.state.toBytes();
    const std::size_t got = in.read(info.data(), info.size());
    entries.state = PlayState::fromBytes(info); // whatever part of the block arrived
    if (got != info.size())
        return kReadInfo;

    try {
        if (!readPositions(in, candidates))
            return kReadIndex;
        if (!readPositions(in, order))
            return kReadTable;
        std::int16_t n;
        if (!readCount(in, n))
            return kReadEntry;
        if (n > 0)
            entries.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Every byte of the entry comes from its record: no need to clear it first.
            auto e = std::make_unique_for_overwrite<CPlayEntry>();
            const unsigned char* rec = in.next(kEntryRecord);
            if (!rec)
                return kReadEntry;
            decodeEntry(rec, *e);
            entries.append(std::move(e));
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return kOk;
}

// The data file `fname` opened for reading; -1 when it is no regular file that opens.
int openDataFile(const std::string& fname, struct stat& st) {
    if (fname.empty())
        return -1;
    // Only a regular file: a FIFO would hold the open (and the caller) until a writer came,
    // a device would hand out endless bytes. Either is no file to open, and the table stays.
    const int fd = base::openRegularFile(fname);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly n bytes at `offset`; false when the file has fewer.
bool readAt(int fd, void* out, std::size_t n, off_t offset) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, offset);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += r;
    }
    return true;
}

// The code a read of the data file `fd` of `size` bytes ends with, found from its header and
// its section counts alone: whether every section is there whole.
std::int16_t checkSections(int fd, std::size_t size) {
    unsigned char header[kHeaderSize];
    if (!readAt(fd, header, kHeaderSize, 0) ||
        std::memcmp(header, kHeaderWord, std::strlen(kHeaderWord)) != 0)
        return kHeader;
    std::size_t at = kHeaderSize + PlayState::kSize;
    if (size < at)
        return kReadInfo;
    auto count = [&](std::int16_t& n) {
        unsigned char b[2];
        if (!readAt(fd, b, 2, static_cast<off_t>(at)))
            return false;
        n = get16(b);
        at += 2;
        return true;
    };
    for (const std::int16_t code : {kReadIndex, kReadTable}) {
        std::int16_t n;
        if (!count(n))
            return code;
        if (n > 0) {
            at += 2 * static_cast<std::size_t>(n);
            if (size < at)
                return code;
        }
    }
    std::int16_t n;
    if (!count(n))
        return kReadEntry;
    if (n > 0 && size < at + kEntryRecord * static_cast<std::size_t>(n))
        return kReadEntry;
    return kOk;
}

} // namespace

std::int16_t PlayTable::readOpened(int fd, std::size_t size, std::uint64_t* hash) {
    FileReader in(fd, size);
    ContentHash contents;
    if (hash)
        in.hashInto(&contents);
    playOrder_.clear();
    candidates_.clear();
    entries_.clear();
    const std::int16_t r = readSections(in, entries_, candidates_, playOrder_);
    if (r != kOk)
        return r;
    if (hash) {
        in.drain();
        *hash = contents.value();
    }

    props_.FileMode = entries_.state.mode;
    props_.FileGroup = entries_.state.grp;
    props_.FilePriority = entries_.state.pri;
    return kOk;
}

std::int16_t PlayTable::Read(const std::string& fname) {
    struct stat st;
    const int fd = openDataFile(fname, st);
    if (fd < 0)
        return kCannotOpen;
    return readOpened(fd, static_cast<std::size_t>(st.st_size), nullptr);
}

std::int16_t PlayTable::ReadWhole(const std::string& fname, bool* taken, FileStamp* stamp) {
    if (taken)
        *taken = false;
    struct stat st;
    const int fd = openDataFile(fname, st);
    if (fd < 0)
        return kCannotOpen;
    const auto size = static_cast<std::size_t>(st.st_size);
    // A file that is short of any section is refused before the table is touched: its
    // failure is known from the counts. The table then reads it as Read does, so that its
    // entries take the place of the old ones in memory.
    const std::int16_t check = checkSections(fd, size);
    if (check != kOk) {
        ::close(fd);
        return check;
    }
    if (taken)
        *taken = true;
    std::uint64_t hash = 0;
    const std::int16_t r = readOpened(fd, size, stamp ? &hash : nullptr);
    if (r == kOk && stamp) {
        stamp->size = static_cast<std::int64_t>(st.st_size);
        stamp->mtimeNs =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        stamp->device = static_cast<std::uint64_t>(st.st_dev);
        stamp->inode = static_cast<std::uint64_t>(st.st_ino);
        stamp->hash = hash;
    }
    return r;
}

std::int16_t PlayTable::Write(const std::string& fname) const {
    return Write(fname, WriteOps::system());
}

std::int16_t PlayTable::Write(const std::string& fname, const WriteOps& ops) const {
    if (fname.empty())
        return kCannotOpen;

    // The whole file is made in memory first, then saved by temporary file and rename: the
    // old file is replaced only by a complete one.
    std::vector<unsigned char> image;
    SectionEnds ends{};
    try {
        image.resize(kHeaderSize + PlayState::kSize + 6 +
                     2 * (candidates_.size() + playOrder_.size()) + kEntryRecord * entries_.size());
    } catch (const std::bad_alloc&) {
        return kCannotOpen;
    }
    unsigned char* out = image.data();
    std::memcpy(out, kHeaderText, sizeof kHeaderText); // the rest of the header stays zero
    out += kHeaderSize;
    ends.header = kHeaderSize;
    const auto info = entries_.state.toBytes();
    std::memcpy(out, info.data(), info.size());
    out += info.size();
    ends.info = static_cast<std::size_t>(out - image.data());
    out = encodePositions(candidates_, out);
    ends.index = static_cast<std::size_t>(out - image.data());
    out = encodePositions(playOrder_, out);
    ends.table = static_cast<std::size_t>(out - image.data());
    out = put16(out, static_cast<std::int16_t>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i)
        out = encodeEntry(entries_.at(i), out);

    const base::SaveResult r = base::saveFile(fname, std::span<const unsigned char>(image), ops);
    switch (r.step) {
    case base::SaveStep::None:
        return kOk;
    case base::SaveStep::Write:
        return codeForFailureAt(static_cast<std::size_t>(r.written), ends);
    case base::SaveStep::Sync:
    case base::SaveStep::Close:
    case base::SaveStep::SyncFolder:
        // Data not surely on the disk (a full disk found at sync time, or a rename that may
        // not survive a crash) is a failure of the last section written.
        return kWriteEntry;
    case base::SaveStep::Open:
    case base::SaveStep::Rename:
        break;
    }
    return kCannotOpen;
}

} // namespace orbelo::playtable
