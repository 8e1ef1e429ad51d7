#include "orbelo/base/AtomicSave.h"

#include "orbelo/base/MonotonicTime.h"
#include "orbelo/base/Utf8.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::base {

namespace {

// Links followed before giving up with ELOOP, as the kernel does.
constexpr int kMaxLinks = 40;
// Bytes of the target's name kept in the temporary file's name, which must stay within the
// file system's 255-byte limit with the dot and the random suffix around it.
constexpr std::size_t kMaxTempBase = 200;
// Bytes handed to one write call.
constexpr std::size_t kChunk = std::size_t{1} << 20;

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: `path`, or the file its chain of symbolic links ends at (which
// need not exist yet). 0, or the errno that stopped the walk.
int resolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0; // not a link: a missing file or a folder on the way shows at the open
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) >= buf.size())
            continue; // the link changed under us: read it again
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.empty())
            return ENOENT;
        if (link[0] == '/') {
            target = link;
        } else {
            const std::string folder = folderOf(target);
            target = (folder == "/" ? std::string() : folder) + "/" + link;
        }
    }
    return ELOOP;
}

// The characters of a temporary file's random suffix.
constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffixLength = 6;

std::string randomSuffix() {
    unsigned char bytes[kSuffixLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        auto seed = static_cast<std::uint64_t>(monotonicNs());
        seed ^= static_cast<std::uint64_t>(::getpid()) << 32;
        for (auto& b : bytes) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string s;
    for (unsigned char b : bytes)
        s += kDigits[b % (sizeof kDigits - 1)];
    return s;
}

// Whether `name` is the name of a temporary file this code makes for a target whose
// temporary files start with `prefix` (".NAME."): the prefix and the random suffix, no more.
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix))
        return false;
    const std::string_view digits(kDigits, sizeof kDigits - 1);
    return name.substr(prefix.size()).find_first_not_of(digits) == std::string_view::npos;
}

// A save that was killed (kill -9, a crash, a power cut) leaves its temporary file behind,
// as large as the file it was writing. Each save of a target removes those of the same
// target: regular files of the temporary name pattern in the folder, untouched for
// kStaleTemporarySeconds, so that a save of the same file running now in another process
// keeps its own. Nothing else is looked at; a failure here changes nothing for the save.
void removeStaleTemporaries(const std::string& folder, std::string_view prefix) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    DIR* list = ::fdopendir(dir);
    if (!list) {
        ::close(dir);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* entry = ::readdir(list)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now.tv_sec - st.st_mtim.tv_sec > kStaleTemporarySeconds)
            (void)::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(list); // closes `dir` too
}

} // namespace

SaveOps SaveOps::system() {
    return SaveOps{
        [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::fsync(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
}

SaveOps failNth(SaveStep step, int nth, int error) {
    SaveOps ops = SaveOps::system();
    auto calls = std::make_shared<int>(0);
    auto due = [calls, nth, error] {
        if (++*calls != nth)
            return false;
        errno = error;
        return true;
    };
    switch (step) {
    case SaveStep::Write:
        ops.write = [due](int fd, const void* data, std::size_t size) -> ssize_t {
            return due() ? -1 : ::write(fd, data, size);
        };
        break;
    case SaveStep::Sync:
    case SaveStep::SyncFolder:
        ops.fsync = [due](int fd) { return due() ? -1 : ::fsync(fd); };
        break;
    case SaveStep::Rename:
        ops.rename = [due](const char* from, const char* to) {
            return due() ? -1 : ::rename(from, to);
        };
        break;
    default:
        break;
    }
    return ops;
}

AtomicFile::AtomicFile(const std::string& path, SaveOps ops) : ops_(std::move(ops)) {
    if (path.empty()) {
        fail(SaveStep::Open, ENOENT);
        return;
    }
    if (const int err = resolveLinks(path, target_)) {
        fail(SaveStep::Open, err);
        return;
    }
    folder_ = folderOf(target_);

    struct stat old;
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        fail(SaveStep::Open, errno);
        return;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        fail(SaveStep::Open, EISDIR);
        return;
    }

    // A new file is made as any new file is (0666 less the umask, the folder's default ACL);
    // a replacement stays private until it takes the old file's mode at the commit.
    const std::string tempName = "." + std::string(cutUtf8(nameOf(target_), kMaxTempBase)) + ".";
    removeStaleTemporaries(folder_, tempName);
    const std::string prefix = (folder_ == "/" ? std::string() : folder_) + "/" + tempName;
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = prefix + randomSuffix();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            temp_.clear();
            fail(SaveStep::Open, errno);
            return;
        }
    }
    if (exists) {
        keep_ = true;
        mode_ = old.st_mode & 07777;
        uid_ = old.st_uid;
        gid_ = old.st_gid;
    }
}

AtomicFile::~AtomicFile() {
    removeTemp();
}

bool AtomicFile::fail(SaveStep step, int error) {
    if (status_.ok()) {
        status_.error = error != 0 ? error : EIO;
        status_.step = step;
        status_.written = end_;
    }
    return false;
}

void AtomicFile::removeTemp() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!status_.ok() || done_)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ops_.write(fd_, p, std::min(size, kChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(SaveStep::Write, errno);
        if (n == 0)
            return fail(SaveStep::Write, ENOSPC);
        p += n;
        size -= static_cast<std::size_t>(n);
        end_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!status_.ok() || done_)
        return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        return fail(SaveStep::Write, errno);
    const std::uint64_t end = end_;
    end_ = offset;
    const bool ok = write(data, size);
    end_ = std::max(end, end_);
    if (ok && ::lseek(fd_, static_cast<off_t>(end_), SEEK_SET) < 0)
        return fail(SaveStep::Write, errno);
    return ok;
}

SaveResult AtomicFile::commit() {
    if (done_)
        return status_.ok() ? SaveResult{EINVAL, SaveStep::Open, end_} : status_;
    done_ = true;
    if (!status_.ok()) {
        removeTemp();
        return status_;
    }
    // The old file's owner and mode are given at the end: a write to the file would take
    // away its set-user-ID and set-group-ID bits, and until now the bytes were private.
    if (keep_) {
        // Keeping the owner is possible for root (or for a group the user is in); where it is
        // not, the file becomes the user's, as with any editor that saves by rename.
        if (uid_ != ::geteuid() || gid_ != ::getegid())
            (void)::fchown(fd_, uid_, gid_);
        if (::fchmod(fd_, mode_) != 0) {
            fail(SaveStep::Sync, errno);
            removeTemp();
            return status_;
        }
    }
    if (ops_.fsync(fd_) != 0) {
        fail(SaveStep::Sync, errno);
        removeTemp();
        return status_;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(SaveStep::Close, errno);
        removeTemp();
        return status_;
    }
    if (ops_.rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(SaveStep::Rename, errno);
        removeTemp();
        return status_;
    }
    temp_.clear();
    // The rename is durable only once the folder is on the disk. A folder this process may
    // not read cannot be opened to sync, and some file systems do not sync folders (EINVAL):
    // there is nothing more to do then.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (ops_.fsync(dir) != 0 && errno != EINVAL)
            fail(SaveStep::SyncFolder, errno);
        ::close(dir);
    }
    status_.written = end_;
    return status_;
}

SaveResult saveFile(const std::string& path, std::string_view bytes, const SaveOps& ops) {
    AtomicFile file(path, ops);
    file.write(bytes);
    return file.commit();
}

SaveResult saveFile(const std::string& path, std::span<const unsigned char> bytes,
                    const SaveOps& ops) {
    return saveFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ops);
}

std::string describe(const SaveResult& result) {
    if (result.ok())
        return "saved";
    // In the order of SaveStep.
    static constexpr const char* kSteps[] = {
        "save", "open", "write", "sync", "close", "rename", "sync of the folder"};
    return std::string(kSteps[static_cast<int>(result.step)]) + ": " + std::strerror(result.error);
}

} // namespace orbelo::base
