#pragma once
// The play table: the entries of a play list with a stack of cut entries, the eight
// current-entry properties, the choice of the next entry (play order) and the data file.
//
// Text crosses this class as bytes, stored exactly as given (or as read from a file). The
// shells turn user text into UTF-8 before handing it over and decode stored bytes with
// decodeText() (Text.h). Every method returns a result code (ResultCodes.h) unless noted.

#include "orbelo/base/AtomicSave.h"
#include "orbelo/playtable/PlayEntry.h"
#include "orbelo/playtable/Random.h"
#include "orbelo/playtable/ResultCodes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbelo::playtable {

// The eight current-entry properties: plain stored values, changed by the operations that
// address an entry, by the caller, or by loading a container's saved values.
struct Properties {
    std::string FileBase;
    std::string FilePath;
    std::int32_t FileFlag = 0;
    std::int16_t FileGroup = 0;
    std::int16_t FilePriority = 0;
    std::int16_t FileIndex = 0;
    std::string FileTitle;
    std::int16_t FileMode = 0;
    bool operator==(const Properties&) const = default;
};

// The file a read took: its size, modification time and identity as it was opened, and the
// ContentHash of the contents the read took (so a later look at the file can tell whether
// another program has changed it since).
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileStamp&) const = default;
};

// The system calls Write makes; tests replace them to inject faults.
using WriteOps = base::SaveOps;

class PlayTable {
public:
    explicit PlayTable(std::uint32_t seed = kDefaultSeed);

    // --- current-entry properties -------------------------------------------------------
    const Properties& properties() const { return props_; }
    const std::string& FileBase() const { return props_.FileBase; }
    const std::string& FilePath() const { return props_.FilePath; }
    std::int32_t FileFlag() const { return props_.FileFlag; }
    std::int16_t FileGroup() const { return props_.FileGroup; }
    std::int16_t FilePriority() const { return props_.FilePriority; }
    std::int16_t FileIndex() const { return props_.FileIndex; }
    const std::string& FileTitle() const { return props_.FileTitle; }
    std::int16_t FileMode() const { return props_.FileMode; }

    // Writes by the caller. FileGroup and FilePriority also set the play state's group and
    // priority limit (they take effect at the next rebuild); FileMode sets only itself.
    void SetFileBase(std::string v) { props_.FileBase = std::move(v); }
    void SetFilePath(std::string v) { props_.FilePath = std::move(v); }
    void SetFileFlag(std::int32_t v) { props_.FileFlag = v; }
    void SetFileGroup(std::int16_t v);
    void SetFilePriority(std::int16_t v);
    void SetFileIndex(std::int16_t v) { props_.FileIndex = v; }
    void SetFileTitle(std::string v) { props_.FileTitle = std::move(v); }
    void SetFileMode(std::int16_t v) { props_.FileMode = v; }

    // Sets the stored values only (a container loading its saved properties): the play
    // state is left alone.
    void loadProperties(Properties p) { props_ = std::move(p); }

    // --- editing -------------------------------------------------------------------------
    std::int16_t AddFile(std::string_view file, std::int32_t flag, std::int16_t pri,
                         std::int16_t grp);
    std::int16_t Insert(std::int16_t index);
    std::int16_t Delete(std::int16_t idx);
    std::int16_t Cut(std::int16_t idx);
    std::int16_t CutFlush(std::int16_t idx);
    std::int16_t GetPath(std::int16_t idx);
    std::int16_t GetFile(std::int16_t idx);
    std::int16_t GetInfo(std::int16_t idx);
    std::int16_t SetInfo(std::int16_t idx, std::int32_t flag, std::int16_t pri, std::int16_t grp);
    std::int16_t GetSize() const;
    std::int16_t SetTitle(std::int16_t idx, std::string_view title);
    std::int16_t DeleteAll();
    // Names another file for entry `idx` (a file that moved); the rest of the entry, the
    // current entry and the play order stay. kCannotOpen for a path the field cannot hold.
    std::int16_t SetPath(std::int16_t idx, std::string_view file);
    static std::string Path2Base(std::string_view fullPath);

    // --- play order ----------------------------------------------------------------------
    std::int16_t ResetPlayMode();
    std::int16_t SetPlayMode(std::int16_t mode, std::int16_t pri, std::int16_t grp);
    // An entry position (0 or more), or kPositionOutside, kEndOfOrder, kOrderMismatch.
    std::int16_t GetPlayIndex(std::int16_t next);
    std::int16_t GetPlayFname(std::int16_t next);

    // --- data file -----------------------------------------------------------------------
    std::int16_t Read(const std::string& fname);
    // Read, except that a file that cannot be read whole leaves the table, its play order
    // and the current entry exactly as they were. Only a failure while the file is taken
    // (no memory, or the file cut short meanwhile by another program) leaves the table as a
    // failed Read leaves it; `taken` (when given) tells whether the table was touched.
    // `stamp` (when given) gets what a successful read took: see FileStamp.
    std::int16_t ReadWhole(const std::string& fname, bool* taken = nullptr,
                           FileStamp* stamp = nullptr);
    // Replaces the file only when the whole new file is on disk: on failure the previous
    // file is left as it was.
    std::int16_t Write(const std::string& fname) const;
    std::int16_t Write(const std::string& fname, const WriteOps& ops) const;

    // --- state, for shells, tools and tests ----------------------------------------------
    const CEntryArray& entries() const { return entries_; }
    const CEntryArray& cutBuffer() const { return cutBuffer_; }
    const PlayState& playState() const { return entries_.state; }
    bool first() const { return entries_.first; }
    const std::vector<std::int16_t>& candidates() const { return candidates_; }
    const std::vector<std::int16_t>& playOrder() const { return playOrder_; }

    // Splits a path into drive + directory and name + extension.
    static void SplitPath(std::string_view path, std::string& driveDir, std::string& nameExt);
    // Where the name + extension part of `path` begins (what SplitPath splits at).
    static std::size_t NameStart(std::string_view path);
    // The same, for a path already known to be UTF-8 (`utf8`) or not.
    static std::size_t NameStart(std::string_view path, bool utf8);

private:
    // Read of the open data file `fd` of `size` bytes; closes it. With `hash`, the
    // ContentHash of the file's contents (read to their end).
    std::int16_t readOpened(int fd, std::size_t size, std::uint64_t* hash);
    bool validIndex(std::int16_t idx) const;
    void makeCurrent(const CPlayEntry& e);
    void rebuildCandidates();
    void RebuildPlayOrder();
    std::int16_t rebuild();

    CEntryArray entries_;
    CEntryArray cutBuffer_;
    std::vector<std::int16_t> candidates_;
    std::vector<std::int16_t> playOrder_;
    Rand15 rng_;
    Properties props_;
};

} // namespace orbelo::playtable
