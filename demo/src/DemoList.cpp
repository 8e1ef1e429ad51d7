/*
 * Writes each piece as a MIDI file into the output folder, adds a play list entry for it, then
 * writes the list beside the files. The folder is created and made absolute first. Entries use the
 * listed folder instead when one is given, so that folder must be absolute. Any failure returns at
 * once with the path in the error, and files already saved stay listed in midiPaths.
 */
#include "DemoList.h"

#include "orbelo/base/AtomicSave.h"
#include "orbelo/playtable/PlayTable.h"

#include <filesystem>
#include <span>

namespace orbelo::demo {

namespace fs = std::filesystem;

WriteResult writeDemo(const std::string& folder, const std::vector<Piece>& pieces,
                      const std::string& listedFolder) {
    WriteResult out;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        out.error = folder + ": " + ec.message();
        return out;
    }
    const fs::path dir = fs::absolute(folder, ec).lexically_normal();
    if (ec) {
        out.error = folder + ": " + ec.message();
        return out;
    }

    const fs::path listed = listedFolder.empty() ? dir : fs::path(listedFolder).lexically_normal();
    if (!listed.is_absolute()) {
        out.error = listedFolder + ": the pieces must be listed by an absolute folder";
        return out;
    }

    playtable::PlayTable table;
    for (const Piece& piece : pieces) {
        const Rendered r = renderPiece(piece);
        if (!r.error.empty()) {
            out.error = piece.file + ": " + r.error;
            return out;
        }
        const std::string path = (dir / piece.file).string();
        if (const auto saved = base::saveFile(path, std::span<const unsigned char>(r.midi));
            !saved) {
            out.error = path + ": " + base::describe(saved);
            return out;
        }
        out.midiPaths.push_back(path);
        const std::string entry = (listed / piece.file).string();
        // SetTitle targets GetSize() - 1, the row AddFile has just appended, so the two calls must
        // stay in this order.
        if (table.AddFile(entry, 0, piece.priority, piece.group) != playtable::kOk ||
            table.SetTitle(static_cast<std::int16_t>(table.GetSize() - 1), piece.title) !=
                playtable::kOk) {
            out.error = path + ": the play list cannot hold this entry";
            return out;
        }
    }
    table.SetPlayMode(playtable::PM_ALL, 0, 0);
    table.ResetPlayMode();
    out.listPath = (dir / kDemoListName).string();
    if (const auto r = table.Write(out.listPath); r != playtable::kOk) {
        out.error =
            out.listPath + ": the play list could not be written (code " + std::to_string(r) + ")";
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace orbelo::demo
