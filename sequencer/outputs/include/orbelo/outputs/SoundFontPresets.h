#pragma once
// The names a SoundFont gives its presets, read from its preset headers alone (the sample
// data, most of the file, is passed over), for showing which instrument a channel plays.

#include <map>
#include <string>
#include <utility>

namespace orbelo::out {

// (bank, program) -> preset name; bank 128 holds the drum kits. Empty when `path` is no
// readable SoundFont (SF2 or SF3) or its headers are damaged.
using PresetNames = std::map<std::pair<int, int>, std::string>;
PresetNames readPresetNames(const std::string& path);

} // namespace orbelo::out
