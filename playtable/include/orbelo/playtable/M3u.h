#pragma once
// M3U and extended M3U play lists, as other players write them: one path or file:// address
// a line, each optionally after an "#EXTINF:seconds,title" line.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace orbelo::playtable {

struct M3uEntry {
    std::string path;     // as written in the list, or resolved against its folder
    std::string title;    // from #EXTINF, or empty
    std::size_t line = 0; // where the list names it, from 1
    bool address = false; // no file of this computer (http://...): `path` as written
};

// An entry of the list that names no file a path can name: its name holds a NUL byte,
// written as such or as %00 in a file:// address. Cut at the NUL it would name another file,
// so it is left out whole.
struct M3uLeftOut {
    std::size_t line = 0; // from 1
    std::string text;     // the line as written, each NUL byte shown as U+2400 (␀)
};

// Generous caps for a list read from a file: the largest play list (32,767 entries with long
// paths and titles) takes under 20 MiB, and no path or title line comes near 64 KiB.
inline constexpr std::size_t kMaxM3uBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxM3uLine = std::size_t{64} << 10;

// What parseM3u stops at.
struct M3uLimits {
    std::size_t maxLine = kMaxM3uLine; // bytes of one line, its line end not counted
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max(); // entries (paths)
};

struct M3uList {
    // TooManyEntries: `entries` holds the first maxEntries entries, the ones after were not
    // read.
    enum class Stop { None, LongLine, TooManyEntries };
    std::vector<M3uEntry> entries;
    std::vector<M3uLeftOut> leftOut;
    Stop stop = Stop::None;
    std::size_t line = 0; // the line it stopped at, from 1
};

// Whether a file of that name is there (a dangling link counts): how a list written on
// Windows is told from one whose names hold a backslash.
using M3uNameExists = std::function<bool(const std::string& path)>;

// Parses the text of a list. Relative paths are resolved against `folder` when it is not
// empty; file:// addresses (also file://localhost/...) become paths, other addresses
// (http://..., a file:// address of another computer) stay as written. A name whose
// backslashes the list wrote where Windows separates folders ("sub\a.mid") is taken with
// slashes when `exists` is given and says no file of the name as written is there. An entry
// holding a NUL byte goes to `leftOut`, never into `entries`. Stops at the first line longer
// than the limit or at the entry past the maximum: what a list of endless lines or entries
// would otherwise cost is never spent.
M3uList parseM3u(std::string_view text, const std::string& folder, const M3uLimits& limits,
                 const M3uNameExists& exists = {});

// Reads the list file `path`: a regular file only (a FIFO or a device is never waited on) of
// at most kMaxM3uBytes. Its text is UTF-8 for a name ending in ".m3u8" (a byte sequence that is
// not UTF-8 becomes U+FFFD); for any other name UTF-8 when the whole file is valid UTF-8, else
// CP932 (lists written by players on Japanese Windows systems). Relative paths are taken from
// the file's folder; names with backslashes are looked up as parseM3u says. Returns 0 or the errno
// of the read (EFBIG for a larger file, base::kNotRegularFile for a FIFO or a device); `out` then
// holds no entries.
int readM3uFile(const std::string& path, const M3uLimits& limits, M3uList& out);

// An extended M3U text of the entries.
std::string formatM3u(const std::vector<M3uEntry>& entries);

} // namespace orbelo::playtable
