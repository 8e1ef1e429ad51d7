#pragma once
// Saving a file so that a reader, a crash or a full disk never sees half of it.
//
// The bytes go to a temporary file in the target's folder; every write is checked, the file
// is flushed to the disk (fsync), renamed over the target, and the folder is fsynced so the
// rename itself survives a crash. Until the rename the target is untouched; on any failure
// before it the temporary file is removed and the old file stays exactly as it was.
//
// The target keeps what the user gave it: an existing file keeps its mode (and, where the
// process may, its owner and group); a new file gets 0666 less the umask, as any new file
// would. A symbolic link is written through: the file it names is replaced and the link
// stays a link (a dangling link gets its file created). Hard links to the old file keep the
// old contents: a rename always makes a new file.
//
// The temporary file is ".NAME.XXXXXX" beside the target NAME (six letters or digits). One
// left by a save that was killed is removed by the next save of the same target once it has
// not changed for kStaleTemporarySeconds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orbelo::base {

// How long a temporary file of a target must have been left unchanged before a save of that
// target removes it: a save running in another process writes to its own all the while.
inline constexpr int kStaleTemporarySeconds = 60;

// The step of a save that failed.
enum class SaveStep {
    None,       // nothing failed
    Open,       // finding the target or making the temporary file
    Write,      // writing the bytes
    Sync,       // fsync of the temporary file
    Close,      // closing the temporary file
    Rename,     // renaming it over the target
    SyncFolder, // fsync of the folder: the new file is in place, but may not survive a crash
};

// What a save did. `error` is the errno of the first failure (0 when all went well), `step`
// where it happened, `written` how many bytes the temporary file had taken by then (all of
// them on success), so that a caller can tell which part of its file could not be written.
struct SaveResult {
    int error = 0;
    SaveStep step = SaveStep::None;
    std::uint64_t written = 0;
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
};

// The system calls a save makes that can fail for want of space or by the disk; tests replace
// them to inject faults. Each returns what the system call returns and sets errno.
struct SaveOps {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync; // the temporary file's, then the folder's
    std::function<int(const char* from, const char* to)> rename;
    static SaveOps system();
};

// Fault injection: the system calls, except that the `nth` call (1 = the first) of `step`
// (Write, Sync or Rename) fails with `error`. Sync counts the folder's fsync too.
SaveOps failNth(SaveStep step, int nth, int error);

// A file being saved: write to it, then commit(). Destroyed without a successful commit(), it
// removes its temporary file and the target stays as it was. The first failure sticks: later
// writes do nothing and commit() reports it.
class AtomicFile {
public:
    // Makes the temporary file; status() says whether that worked.
    explicit AtomicFile(const std::string& path, SaveOps ops = SaveOps::system());
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes. False after any failure.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written at `offset` (a header filled in at the end); appends
    // continue where they were. False after any failure.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Syncs, renames over the target, syncs the folder.
    SaveResult commit();

    // The first failure so far (ok() when none).
    const SaveResult& status() const { return status_; }
    // The file that is replaced: the path given, or the file its symbolic links lead to.
    const std::string& target() const { return target_; }

private:
    bool fail(SaveStep step, int error);
    void removeTemp();

    SaveOps ops_;
    std::string target_;
    std::string folder_;
    std::string temp_;
    int fd_ = -1;
    std::uint64_t end_ = 0;
    SaveResult status_;
    bool done_ = false;
    bool keep_ = false; // an old file's mode and owner to give the new one
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Saves `bytes` as the file `path` in one go.
SaveResult saveFile(const std::string& path, std::string_view bytes,
                    const SaveOps& ops = SaveOps::system());
SaveResult saveFile(const std::string& path, std::span<const unsigned char> bytes,
                    const SaveOps& ops = SaveOps::system());

// The errno text of a failed save with its step, for messages: "write: No space left on device".
std::string describe(const SaveResult& result);

} // namespace orbelo::base
