#pragma once
// M3U and extended M3U play lists (UTF-8).

#include <string>
#include <string_view>
#include <vector>

namespace orbelo::tools {

struct M3uEntry {
    std::string path;  // as written in the list, or resolved against its folder
    std::string title; // from #EXTINF, or empty
};

// Parses the text of a list. Relative paths are resolved against `folder` when it is not
// empty; file:// addresses become paths.
std::vector<M3uEntry> parseM3u(std::string_view text, const std::string& folder);

// An extended M3U text of the entries.
std::string formatM3u(const std::vector<M3uEntry>& entries);

} // namespace orbelo::tools
