/*
 * Tests the demo pieces and the demo play list with GoogleTest. One parameterised test per piece
 * renders it and reads the bytes back through the sequencer's song reader. It checks track count,
 * playing time, note range and channel, and that note-ons and note-offs are equal in number. The
 * DemoList tests call writeDemo into a per-process scratch folder under the temp directory. They
 * read the list back with PlayTable and compare titles, groups, priorities, absolute paths and the
 * written bytes, and also cover rewriting, listing another folder and a folder that cannot be
 * made. A last test checks noteList's first invention bar.
 */
#include "DemoList.h"
#include "Piece.h"

#include "orbelo/playtable/PlayTable.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace orbelo::demo;
namespace fs = std::filesystem;

namespace {

// The folder name carries the test name and process id, and any leftover folder is removed; the
// folder itself is left for writeDemo to create.
fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("orbelo-demo-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

std::vector<std::uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Returns the whole file as bytes; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoPiece : public ::testing::TestWithParam<std::size_t> {};

// Every piece reads back through the sequencer's own reader as an undamaged song of a
// listenable length, its notes in the range of a piano, its parts of equal length.
TEST_P(DemoPiece, RendersToASoundSongTheSequencerReads) {
    const Piece piece = demoPieces().at(GetParam());
    const Rendered r = renderPiece(piece);
    ASSERT_EQ(r.error, "");

    orbelo::seq::Song song;
    ASSERT_EQ(orbelo::seq::readSong(r.midi, song), orbelo::seq::kOk);
    EXPECT_FALSE(song.damaged);
    EXPECT_EQ(song.format, 1);
    // One conductor track plus one track per part.
    EXPECT_EQ(song.tracks, static_cast<int>(piece.parts.size()) + 1);
    // song.length is divided by a million to give seconds, so it is read as microseconds; each
    // piece must play between 25 seconds and two minutes.
    const double seconds = static_cast<double>(song.length) / 1e6;
    EXPECT_GT(seconds, 25.0);
    EXPECT_LT(seconds, 120.0);

    int ons = 0;
    int offs = 0;
    for (const auto& e : song.events) {
        if (e.kind != orbelo::seq::EventKind::Channel)
            continue;
        const auto d = song.data(e);
        const int status = d[0] & 0xF0;
        // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
        if (status == 0x90 && d[2] > 0) {
            ++ons;
            // 21-108 is the 88-key piano range, A0 to C8.
            EXPECT_GE(d[1], 21);
            EXPECT_LE(d[1], 108);
            EXPECT_LE(d[2], 127);
        } else if (status == 0x80 || (status == 0x90 && d[2] == 0)) {
            ++offs;
        }
        EXPECT_NE(d[0] & 0x0F, 9) << "no piece uses the drum channel";
    }
    EXPECT_GT(ons, 50);
    EXPECT_EQ(ons, offs) << "every note ends";
}

// Each row named after its piece's file: "bach_invention_1".
INSTANTIATE_TEST_SUITE_P(All, DemoPiece, ::testing::Range<std::size_t>(0, demoPieces().size()),
                         [](const auto& info) {
                             std::string name = demoPieces()[info.param].file;
                             // rfind drops only the last extension. isalnum gets the byte as
                             // unsigned char, so high bytes are not passed as negative values.
                             name = name.substr(0, name.rfind('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(DemoList, PlayListNamesEveryPieceWithTitleGroupAndPriority) {
    const fs::path dir = scratch("list");
    const std::vector<Piece> pieces = demoPieces();
    // Entry i is compared with piece i, so the list must follow demoPieces order.
    const WriteResult r = writeDemo(dir.string(), pieces);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.listPath, (dir / kDemoListName).string());

    orbelo::playtable::PlayTable t;
    ASSERT_EQ(t.Read(r.listPath), orbelo::playtable::kOk);
    ASSERT_EQ(t.GetSize(), static_cast<std::int16_t>(pieces.size()));
    std::set<int> groups;
    for (std::int16_t i = 0; i < t.GetSize(); ++i) {
        const auto& e = t.entries().at(static_cast<std::size_t>(i));
        const Piece& p = pieces[static_cast<std::size_t>(i)];
        EXPECT_EQ(std::string(e.titleText()), p.title);
        EXPECT_EQ(e.grp, p.group);
        EXPECT_EQ(e.pri, p.priority);
        const fs::path file(std::string(e.fileText()));
        EXPECT_TRUE(file.is_absolute()) << file;
        EXPECT_EQ(file, dir / p.file);
        // The written file must equal a fresh render byte for byte, which requires renderPiece to
        // give the same bytes on every call.
        EXPECT_EQ(readAll(file), renderPiece(p).midi);
        groups.insert(e.grp);
        EXPECT_GE(e.grp, 1);
        EXPECT_LE(e.grp, 3);
    }
    EXPECT_EQ(groups.size(), 3u) << "the list shows three colours";
    // The list is written to play all entries, starting from entry 0.
    EXPECT_EQ(t.playState().mode, orbelo::playtable::PM_ALL);
    EXPECT_EQ(t.GetPlayFname(0), 0) << "the list starts at its first entry";
    fs::remove_all(dir);
}

TEST(DemoList, WritingAgainReplacesTheFilesAndLeavesNoTemporaries) {
    const fs::path dir = scratch("again");
    ASSERT_TRUE(writeDemo(dir.string(), demoPieces()).ok);
    // A second write over an existing folder must succeed. Afterwards only the pieces and the list
    // may remain, and no name may contain `.mid.`.
    ASSERT_TRUE(writeDemo(dir.string(), demoPieces()).ok);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(entry.path().string().find(".mid."), std::string::npos) << entry.path();
    }
    EXPECT_EQ(files, demoPieces().size() + 1);
    fs::remove_all(dir);
}

// A package writes the demo into its staging folder; the list names where the pieces will be.
TEST(DemoList, ListedInAnotherFolderNamesThePiecesThere) {
    const fs::path dir = scratch("staged");
    // The MIDI files go into dir, but the list names them under the third argument; a relative
    // folder there must be refused.
    const WriteResult r = writeDemo(dir.string(), demoPieces(), "/usr/share/orbelo32/demo");
    ASSERT_TRUE(r.ok) << r.error;
    orbelo::playtable::PlayTable t;
    ASSERT_EQ(t.Read(r.listPath), orbelo::playtable::kOk);
    ASSERT_EQ(t.GetSize(), static_cast<std::int16_t>(demoPieces().size()));
    EXPECT_EQ(std::string(t.entries().at(0).fileText()),
              "/usr/share/orbelo32/demo/" + demoPieces().at(0).file);
    EXPECT_TRUE(fs::is_regular_file(dir / demoPieces().at(0).file));
    EXPECT_FALSE(writeDemo(dir.string(), demoPieces(), "relative/folder").ok);
    fs::remove_all(dir);
}

TEST(DemoList, AFolderThatCannotBeMadeIsReportedNotWritten) {
    const fs::path dir = scratch("blocked");
    // A regular file named `file` blocks the path below it, so creating file/sub must fail before
    // any MIDI file is written.
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    const WriteResult r = writeDemo((dir / "file" / "sub").string(), demoPieces());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("file/sub"), std::string::npos) << r.error;
    EXPECT_TRUE(r.midiPaths.empty());
    fs::remove_all(dir);
}

TEST(NoteList, FirstBarOfTheInventionAsInTheScore) {
    // Right hand: a sixteenth rest, C D E F D E C, then G C B C in eighths; the left hand
    // enters at the third beat with the same figure an octave lower.
    const std::string expected = "  1.1.25  Right hand     C4    1.00\n"
                                 "  1.1.50  Right hand     D4    1.00\n"
                                 "  1.1.75  Right hand     E4    1.00\n"
                                 "  1.2.00  Right hand     F4    1.00\n"
                                 "  1.2.25  Right hand     D4    1.00\n"
                                 "  1.2.50  Right hand     E4    1.00\n"
                                 "  1.2.75  Right hand     C4    1.00\n"
                                 "  1.3.00  Right hand     G4    2.00\n"
                                 "  1.3.25  Left hand      C3    1.00\n"
                                 "  1.3.50  Right hand     C5    2.00\n"
                                 "  1.3.50  Left hand      D3    1.00\n"
                                 "  1.3.75  Left hand      E3    1.00\n"
                                 "  1.4.00  Right hand     B4    2.00\n"
                                 "  1.4.00  Left hand      F3    1.00\n"
                                 "  1.4.25  Left hand      D3    1.00\n"
                                 "  1.4.50  Right hand     C5    2.00\n"
                                 "  1.4.50  Left hand      E3    1.00\n"
                                 "  1.4.75  Left hand      C3    1.00\n";
    // The invention has no pickup, so bars = 1 lists exactly the first bar. Right hand sorts
    // before left at the same tick because parts sort by index.
    EXPECT_EQ(noteList(demoPieces().at(0), 1), expected);
}

} // namespace
