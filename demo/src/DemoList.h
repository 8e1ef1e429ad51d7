#pragma once
// Writes the demo pieces as MIDI files and the play list that names them.

#include "Piece.h"

#include <string>
#include <vector>

namespace orbelo::demo {

inline constexpr const char* kDemoListName = "demo.obx";

struct WriteResult {
    bool ok = false;
    std::string error;    // what failed, with the path
    std::string listPath; // the play list written
    std::vector<std::string> midiPaths;
};

// Writes every piece into `folder` (created when missing) and the play list
// `folder`/demo.obx with one entry per piece: absolute path, Japanese title, group and
// priority; play mode "all entries, list order". Each file is replaced only once its new
// contents are completely on disk. The list names the pieces in `listedFolder` when one is
// given (where an installation will put them; written under a staging folder first).
WriteResult writeDemo(const std::string& folder, const std::vector<Piece>& pieces,
                      const std::string& listedFolder = {});

} // namespace orbelo::demo
