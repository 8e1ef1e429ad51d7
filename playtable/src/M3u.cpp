/*
 * Turns M3U playlist text into entries, each with a path, an optional title, its line number and
 * whether it is an address rather than a local file. readM3uFile reads a regular file and decodes
 * it: files ending in ".m3u8" are taken as UTF-8 with bad bytes replaced, and other files go
 * through decodeText. It then finds the list's folder, so that relative lines are joined to it,
 * and hands parseM3u an existence check for backslash paths. parseM3u stops at an over-long line
 * or when there are too many entries, and keeps what it parsed before that point. formatM3u writes
 * entries back as text, with line breaks inside fields turned into spaces.
 */
#include "orbelo/playtable/M3u.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/playtable/Text.h"

#include <filesystem>

#include <cctype>

namespace orbelo::playtable {

namespace {
std::string_view trim(std::string_view s) {
    // A trailing CR is trimmed here as well, but a leading one is not.
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string percentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' followed by two hex digits becomes one byte; for example "%2F" gives 2*16+15 = 47.
        // A '%' without two hex digits after it is copied as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// "http://...", "rtsp://...": an address of something that is no file here.
bool isAddress(std::string_view p) {
    const auto colon = p.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!std::isalpha(static_cast<unsigned char>(p[i])) && p[i] != '+' && p[i] != '-' &&
            p[i] != '.')
            return false;
    }
    return true;
}

bool isAbsolute(std::string_view p) {
    // A ':' in the second character covers a drive letter.
    return !p.empty() &&
           (p[0] == '/' || p[0] == '\\' || (p.size() >= 2 && p[1] == ':')); // also "C:\..."
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `s` is lowered, so callers must pass a lowercase prefix.
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

// The line for a message: a NUL byte would end it there.
std::string printable(std::string_view line) {
    std::string out;
    for (const char c : line) {
        if (c == '\0')
            out += "\xe2\x90\x80"; // U+2400 SYMBOL FOR NULL
        else
            out += c;
    }
    return out;
}

// The path an entry line names. `written` is what of it came from the list (after `folder`).
struct Named {
    std::string folder;
    std::string written;
    bool address = false; // not a file of this computer: kept as written
};

Named nameOf(std::string_view line, const std::string& folder) {
    if (startsWithNoCase(line, "file://")) {
        const std::string_view rest = line.substr(7);
        // file:///path and file://localhost/path name a file here; file://host/... one
        // elsewhere.
        if (!rest.empty() && rest[0] == '/')
            return {{}, percentDecode(rest)};
        // substr(9) keeps the slash, so "localhost/a.mp3" gives "/a.mp3".
        if (startsWithNoCase(rest, "localhost/"))
            return {{}, percentDecode(rest.substr(9))};
        return {{}, std::string(line), true};
    }
    if (isAddress(line))
        return {{}, std::string(line), true};
    // Only relative local paths get the folder; absolute paths and addresses are kept as written.
    if (!folder.empty() && !isAbsolute(line))
        return {folder + "/", std::string(line)};
    return {{}, std::string(line)};
}
} // namespace

M3uList parseM3u(std::string_view text, const std::string& folder, const M3uLimits& limits,
                 const M3uNameExists& exists) {
    M3uList list;
    std::vector<M3uEntry>& out = list.entries;
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    std::string pendingTitle;
    // `number` counts every line, blank and comment lines included, so it matches the line in the
    // file.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const auto nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (raw.ends_with('\r'))
            raw.remove_suffix(1);
        // The limit is checked on the raw line, after the CR is stripped and before trimming.
        if (raw.size() > limits.maxLine) {
            list.stop = M3uList::Stop::LongLine;
            list.line = number;
            return list;
        }
        const std::string_view line = trim(raw);
        if (line.empty())
            continue;
        if (line[0] == '#') {
            // The title is the trimmed text after the first comma, or empty if there is no comma.
            // It applies only to the next entry line.
            if (line.substr(0, 8) == "#EXTINF:") {
                const auto comma = line.find(',');
                pendingTitle = comma == std::string_view::npos
                                   ? ""
                                   : std::string(trim(line.substr(comma + 1)));
            }
            continue;
        }
        // The check comes before adding, so the list never holds more than maxEntries. The parse
        // stops only when one more entry line follows.
        if (out.size() == limits.maxEntries) {
            list.stop = M3uList::Stop::TooManyEntries;
            list.line = number;
            return list;
        }
        Named named = nameOf(line, folder);
        // A path with a NUL in it is left out, and the title waiting for it is dropped too.
        if (named.written.find('\0') != std::string::npos) {
            list.leftOut.push_back({number, printable(line)});
            pendingTitle.clear();
            continue;
        }
        std::string path = named.folder + named.written;
        // Backslashes become slashes only when the name as written does not exist. Addresses, and
        // calls without an `exists` check, keep them as they are.
        if (!named.address && exists && named.written.find('\\') != std::string::npos &&
            !exists(path)) {
            for (char& c : named.written)
                if (c == '\\')
                    c = '/';
            path = named.folder + named.written;
        }
        out.push_back({std::move(path), std::move(pendingTitle), number, named.address});
        // The moved-from title is cleared so the next entry starts with no title.
        pendingTitle.clear();
    }
    return list;
}

namespace {

bool endsWithM3u8(const std::string& path) {
    const std::string_view suffix = ".m3u8";
    if (path.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = path[path.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i])
            return false;
    }
    return true;
}

// UTF-8 text with every byte that starts no valid sequence replaced by U+FFFD.
std::string replaceInvalidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = 0;
        // The shortest valid sequence of 1 to 4 bytes is taken; a byte that starts none becomes
        // one U+FFFD.
        for (std::size_t len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
            if (isValidUtf8(bytes.substr(i, len))) {
                n = len;
                break;
            }
        }
        if (n == 0) {
            out += "\xef\xbf\xbd";
            i += 1;
        } else {
            out += bytes.substr(i, n);
            i += n;
        }
    }
    return out;
}

} // namespace

int readM3uFile(const std::string& path, const M3uLimits& limits, M3uList& out) {
    out = {};
    std::string bytes;
    // On a read error, its code is returned and `out` stays empty.
    if (const int err = base::readRegularFile(path, kMaxM3uBytes, bytes))
        return err;
    const bool utf8 = endsWithM3u8(path);
    const std::string text = utf8 ? replaceInvalidUtf8(bytes) : decodeText(bytes);
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path), ec);
    // If making the path absolute fails, the parent of the path as given is used instead.
    folder = ec ? std::filesystem::path(path).parent_path() : folder.parent_path();
    const auto exists = [](const std::string& name) {
        std::error_code ignored;
        // symlink_status makes a dangling link count as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
    };
    out = parseM3u(text, folder.lexically_normal().string(), limits, exists);
    return 0;
}

namespace {
// A line break inside a field would end the line early.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}
} // namespace

std::string formatM3u(const std::vector<M3uEntry>& entries) {
    std::string out = "#EXTM3U\n";
    for (const auto& e : entries) {
        if (!e.title.empty())
            out += "#EXTINF:-1," + oneLine(e.title) + "\n";
        out += oneLine(e.path) + "\n";
    }
    return out;
}

} // namespace orbelo::playtable
