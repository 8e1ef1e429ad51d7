/*
 * Keeps a table of play entries, a cut buffer for moving them, and a set of current-entry
 * properties that most per-index calls refresh through makeCurrent. Calls return kOk (zero) or a
 * result code below zero, which GetPlayFname relies on. Play order has three steps:
 * rebuildCandidates filters entry positions by the mode flags, RebuildPlayOrder copies or shuffles
 * them into playOrder_, and GetPlayIndex walks playOrder_ using state.position and the first flag.
 * Edits to the table never rebuild the order, so GetPlayIndex and GetPlayFname check it before
 * use.
 */
#include "orbelo/playtable/PlayTable.h"

#include "orbelo/playtable/Shuffle.h"
#include "orbelo/playtable/Text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orbelo::playtable {

namespace {
// Copies text into a fixed field: at most `limit` bytes, cut at a character boundary, the
// rest of the field zero.
template <std::size_t N>
void storeText(std::array<char, N>& field, std::string_view text, std::size_t limit) {
    const std::string_view kept = cutText(text, limit);
    field.fill(0);
    std::memcpy(field.data(), kept.data(), kept.size());
}
} // namespace

PlayTable::PlayTable(std::uint32_t seed) : rng_(seed) {}

// Sets both the properties and the play state, but the candidate filter only sees the new group at
// the next rebuild.
void PlayTable::SetFileGroup(std::int16_t v) {
    props_.FileGroup = v;
    entries_.state.grp = v;
}

void PlayTable::SetFilePriority(std::int16_t v) {
    props_.FilePriority = v;
    entries_.state.pri = v;
}

// The sign test comes first, so -1 never wraps to a huge unsigned value.
bool PlayTable::validIndex(std::int16_t idx) const {
    return idx >= 0 && static_cast<std::size_t>(idx) < entries_.size();
}

// FilePath is left alone here; GetPath and GetFile set it.
void PlayTable::makeCurrent(const CPlayEntry& e) {
    props_.FileBase = std::string(e.fileText());
    props_.FileTitle = std::string(e.titleText());
    props_.FileFlag = e.flag;
    props_.FilePriority = e.pri;
    props_.FileGroup = e.grp;
}

std::int16_t PlayTable::AddFile(std::string_view file, std::int32_t flag, std::int16_t pri,
                                std::int16_t grp) {
    // Positions are 16-bit: a further entry could never be addressed.
    if (entries_.size() >= kMaxEntries)
        return kNoMemory;
    // The entry is built in full before it is appended, so a failed allocation leaves the table as
    // it was.
    try {
        auto e = std::make_unique<CPlayEntry>();
        storeText(e->file, file, kMaxPath);
        e->flag = flag;
        e->pri = pri;
        e->grp = grp;
        entries_.append(std::move(e));
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    makeCurrent(entries_.at(entries_.size() - 1));
    return kOk;
}

std::int16_t PlayTable::Insert(std::int16_t index) {
    if (cutBuffer_.empty())
        return kCutEmpty;
    // A position outside the table puts the entry at the nearer end rather than losing it.
    const auto at =
        static_cast<std::size_t>(std::clamp<int>(index, 0, static_cast<int>(entries_.size())));
    try {
        // Reserving before takeLast means the insert cannot fail after the entry has left the cut
        // buffer, which would lose it.
        entries_.reserve(entries_.size() + 1);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    entries_.insert(at, cutBuffer_.takeLast());
    makeCurrent(entries_.at(at));
    return kOk;
}

std::int16_t PlayTable::Delete(std::int16_t idx) {
    if (!validIndex(idx))
        return kBadIndex;
    // The properties are set before the removal, so afterwards they describe the deleted entry.
    makeCurrent(entries_.at(static_cast<std::size_t>(idx)));
    entries_.take(static_cast<std::size_t>(idx));
    return kOk;
}

std::int16_t PlayTable::Cut(std::int16_t idx) {
    if (!validIndex(idx))
        return kBadIndex;
    try {
        // Reserved first, for the same reason as in Insert: the entry must not be taken from the
        // table if the append could still fail.
        cutBuffer_.reserve(cutBuffer_.size() + 1);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    cutBuffer_.append(entries_.take(static_cast<std::size_t>(idx)));
    makeCurrent(cutBuffer_.at(cutBuffer_.size() - 1));
    return kOk;
}

// Every cut entry is destroyed; the argument is not used.
std::int16_t PlayTable::CutFlush(std::int16_t) {
    cutBuffer_.clear();
    return kOk;
}

std::int16_t PlayTable::GetPath(std::int16_t idx) {
    if (!validIndex(idx))
        return kBadIndex;
    const CPlayEntry& e = entries_.at(static_cast<std::size_t>(idx));
    makeCurrent(e);
    // FileBase and FilePath both hold the full stored text here.
    props_.FilePath = std::string(e.fileText());
    return kOk;
}

std::int16_t PlayTable::GetFile(std::int16_t idx) {
    if (!validIndex(idx))
        return kBadIndex;
    const CPlayEntry& e = entries_.at(static_cast<std::size_t>(idx));
    makeCurrent(e);
    // Overwrites the FileBase that makeCurrent set: drive and folders go to FilePath, name and
    // extension to FileBase.
    SplitPath(e.fileText(), props_.FilePath, props_.FileBase);
    return kOk;
}

std::int16_t PlayTable::GetInfo(std::int16_t idx) {
    if (!validIndex(idx))
        return kBadIndex;
    makeCurrent(entries_.at(static_cast<std::size_t>(idx)));
    return kOk;
}

std::int16_t PlayTable::SetInfo(std::int16_t idx, std::int32_t flag, std::int16_t pri,
                                std::int16_t grp) {
    if (!validIndex(idx))
        return kBadIndex;
    CPlayEntry& e = entries_.at(static_cast<std::size_t>(idx));
    // The properties report the values from before the change.
    makeCurrent(e);
    e.flag = flag;
    e.pri = pri;
    e.grp = grp;
    return kOk;
}

std::int16_t PlayTable::GetSize() const {
    return static_cast<std::int16_t>(entries_.size());
}

std::int16_t PlayTable::SetTitle(std::int16_t idx, std::string_view title) {
    if (!validIndex(idx))
        return kBadIndex;
    CPlayEntry& e = entries_.at(static_cast<std::size_t>(idx));
    makeCurrent(e);
    storeText(e.title, title, kMaxTitle);
    return kOk;
}

std::int16_t PlayTable::SetPath(std::int16_t idx, std::string_view file) {
    if (!validIndex(idx))
        return kBadIndex;
    // A path the field cannot hold whole would name another file: refused, not cut.
    if (file.empty() || file.size() > kMaxPath || file.find('\0') != std::string_view::npos)
        return kCannotOpen;
    // Unlike the other per-index calls, this one leaves the current properties alone.
    storeText(entries_.at(static_cast<std::size_t>(idx)).file, file, kMaxPath);
    return kOk;
}

std::int16_t PlayTable::DeleteAll() {
    // The cut buffer, candidates and play order stay; GetPlayFname catches order positions that no
    // longer name an entry.
    entries_.clear();
    return kOk;
}

std::size_t PlayTable::NameStart(std::string_view path) {
    // The whole path chooses the scan: valid UTF-8 is searched bytewise, anything else is taken as
    // CP932.
    return NameStart(path, isValidUtf8(path));
}

std::size_t PlayTable::NameStart(std::string_view path, bool utf8) {
    // A leading "C:" is never part of the name, so "C:A.MID" gives 2.
    const std::size_t drive = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
    // Scan by character, so that the second byte of a CP932 double-byte character (which
    // may be 0x5C, a backslash) is never taken for a separator. UTF-8 has no such bytes.
    if (utf8) {
        // After the last '/' and any '\\' that follows it.
        const char* const from = path.data() + drive;
        const std::size_t n = path.size() - drive;
        std::size_t start = 0;
        // With "C:\MIDI\A.MID" the scan covers "\MIDI\A.MID": there is no '/', the last '\\' is at
        // 5, so start is 6 and the result 8, the 'A'.
        if (const void* slash = n ? ::memrchr(from, '/', n) : nullptr)
            start = std::size_t(static_cast<const char*>(slash) - from) + 1;
        // Backslashes are looked for only after the last slash, so together the two searches find
        // the last separator of either kind: "a\b/c" gives 4.
        if (const void* back = n > start ? ::memrchr(from + start, '\\', n - start) : nullptr)
            start = std::size_t(static_cast<const char*>(back) - from) + 1;
        return drive + start;
    }
    std::size_t dirEnd = drive; // one past the last separator
    for (std::size_t i = drive; i < path.size();) {
        const auto b = static_cast<unsigned char>(path[i]);
        // A lead byte as the very last byte has no partner, so it is scanned alone.
        if (isCp932Lead(b) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (b == '\\' || b == '/')
            dirEnd = i + 1;
        ++i;
    }
    return dirEnd;
}

void PlayTable::SplitPath(std::string_view path, std::string& driveDir, std::string& nameExt) {
    // Without a separator the folder part is only the drive: "B.MID" splits into "" and "B.MID".
    const std::size_t dirEnd = NameStart(path);
    driveDir = std::string(path.substr(0, dirEnd));
    nameExt = std::string(path.substr(dirEnd));
}

std::string PlayTable::Path2Base(std::string_view fullPath) {
    std::string driveDir, nameExt;
    SplitPath(fullPath, driveDir, nameExt);
    return nameExt;
}

// --- play order ----------------------------------------------------------------------------

void PlayTable::rebuildCandidates() {
    candidates_.clear();
    const PlayState& st = entries_.state;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        const CPlayEntry& e = entries_.at(p);
        bool qualifies = true;
        // PM_ALL takes every entry. Otherwise PM_GROUP needs the same group and PM_PRIORITY a
        // priority at most the state's, so with state pri 4 an entry of pri 5 is left out. With
        // neither flag set, every entry qualifies.
        if (!(st.mode & PM_ALL)) {
            if ((st.mode & PM_GROUP) && e.grp != st.grp)
                qualifies = false;
            if (qualifies && (st.mode & PM_PRIORITY) && !(e.pri <= st.pri))
                qualifies = false;
        }
        if (qualifies)
            candidates_.push_back(static_cast<std::int16_t>(p));
    }
}

void PlayTable::RebuildPlayOrder() {
    // The old play order then differs in size from the empty candidate list unless it was empty
    // too, so GetPlayIndex reports kOrderMismatch after its single retry.
    if (candidates_.empty())
        return; // the previous play order stays
    playOrder_.clear();
    if (entries_.state.mode & PM_RANDOM)
        shuffleCandidates(
            candidates_, [this] { return rng_.next(); }, playOrder_);
    else
        playOrder_ = candidates_;
}

std::int16_t PlayTable::rebuild() {
    rebuildCandidates();
    RebuildPlayOrder();
    // first makes the next GetPlayIndex return position 0 itself rather than step past it.
    entries_.first = true;
    entries_.state.position = 0;
    return kOk;
}

std::int16_t PlayTable::ResetPlayMode() {
    return rebuild();
}

std::int16_t PlayTable::SetPlayMode(std::int16_t mode, std::int16_t pri, std::int16_t grp) {
    PlayState& st = entries_.state;
    // Unchanged settings keep the current order and position.
    if (mode == st.mode && grp == st.grp && pri == st.pri)
        return kOk;
    st.mode = mode;
    props_.FileMode = mode;
    st.grp = grp;
    props_.FileGroup = grp;
    st.pri = pri;
    props_.FilePriority = pri;
    return rebuild();
}

std::int16_t PlayTable::GetPlayIndex(std::int16_t next) {
    // The sizes differ after a file with inconsistent lists or when nothing qualifies; one rebuild
    // is tried before giving up.
    if (playOrder_.size() != candidates_.size()) {
        rebuild();
        if (playOrder_.size() != candidates_.size())
            return kOrderMismatch;
    }
    const int n = static_cast<int>(playOrder_.size());
    PlayState& st = entries_.state;
    int p;
    // The first request after a rebuild or load returns the stored position without moving, so a
    // file saved at position 1 resumes at playOrder_[1].
    if (entries_.first) {
        entries_.first = false;
        p = st.position;
    } else {
        // With 3 positions, going forward from 2 gives 3, the end; going back from 0 gives -1.
        // With PM_REPEAT these wrap to 0 and 2.
        p = next ? st.position + 1 : st.position - 1;
        st.position = static_cast<std::int16_t>(p);
    }
    if ((next && p == n) || p < 0) {
        if (!(st.mode & PM_REPEAT))
            return kEndOfOrder;
        // Repeating a random order reshuffles it; first is cleared again because the wrapped
        // position is picked in this same call.
        if (st.mode & PM_RANDOM) {
            rebuild();
            entries_.first = false;
        }
        p = next ? 0 : n - 1;
        st.position = static_cast<std::int16_t>(p);
    }
    // A position stored in a file may still lie past the order.
    if (p >= 0 && p < static_cast<int>(playOrder_.size())) {
        const std::int16_t entry = playOrder_[static_cast<std::size_t>(p)];
        // A negative element (only a damaged file holds one) is no entry position and
        // must not pass for a result code.
        return entry >= 0 ? entry : static_cast<std::int16_t>(kPositionOutside);
    }
    return kPositionOutside;
}

std::int16_t PlayTable::GetPlayFname(std::int16_t next) {
    const std::int16_t r = GetPlayIndex(next);
    if (r < 0)
        return r;
    // The table was edited without a rebuild and the position has gone.
    if (static_cast<std::size_t>(r) >= entries_.size())
        return kPositionOutside;
    // Only FileBase is refreshed, with the full stored path.
    props_.FileBase = std::string(entries_.at(static_cast<std::size_t>(r)).fileText());
    return r;
}

const char* describeResult(int code) {
    switch (code) {
    case kOk:
        return "success";
    case kPositionOutside:
        return "the play position lies outside the play order";
    case kCannotOpen:
        return "the file cannot be opened or created";
    case kCutEmpty:
        return "the cut buffer is empty";
    case kEndOfOrder:
        return "the end of the play order was passed";
    case kOrderMismatch:
        return "no entry qualifies for play";
    case kBadIndex:
        return "entry index out of range";
    case kHeader:
        return "not a play list file (bad or short header)";
    case kReadInfo:
        return "the file ends inside the information block";
    case kReadIndex:
        return "the file ends inside the index section";
    case kReadTable:
        return "the file ends inside the table section";
    case kReadEntry:
        return "the file ends inside an entry record";
    case kWriteInfo:
        return "the information block could not be written";
    case kWriteIndex:
        return "the index section could not be written";
    case kWriteTable:
        return "the table section could not be written";
    case kWriteEntry:
        return "the entry records could not be written";
    case kNoMemory:
        // kNoMemory also stands for a table already holding kMaxEntries entries.
        return "out of memory (or the table is full)";
    default:
        return "unknown result";
    }
}

} // namespace orbelo::playtable
