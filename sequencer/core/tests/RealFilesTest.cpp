// The reader on real files from the jazz-soft test collection.

#include "SongText.h"

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace orbelo::seq::test {
namespace {

// Reads from $ORBELO_TESTDATA, or a relative testdata directory when it is unset, under
// midi/jazz-soft; a missing file fails the test through EXPECT_TRUE but still returns empty bytes,
// which readSong then rejects.
Bytes load(const std::string& name) {
    const char* root = std::getenv("ORBELO_TESTDATA");
    std::ifstream in(std::string(root ? root : "testdata") + "/midi/jazz-soft/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Notes that sound (note-on with a velocity) in the song.
int notesOf(const Song& song) {
    // A note-on with velocity 0 ends a note, so it is not counted; m[2] is read only after && has
    // found a 0x9n status.
    int notes = 0;
    for (const SongEvent& e : song.events) {
        if (e.kind != EventKind::Channel)
            continue;
        const auto m = song.data(e);
        notes += (m[0] & 0xF0) == 0x90 && m[2] > 0;
    }
    return notes;
}

// messages is the expected song.messageCount(); rows whose result is not kOk leave the other
// fields at zero.
struct FileCase {
    const char* file;
    int result;
    std::size_t messages;
    int notes; // counted in the files' bytes apart from this reader
    SongMicros length;
    bool damaged;
};

// The corrupt and illegal-message files still expect kOk and all eight notes; damaged is true only
// for the missing byte and the illegal messages.
const FileCase kFiles[] = {
    {"test-c-major-scale.mid", kOk, 16, 8, 4'000'000, false},
    {"test-2-tracks-type-1.mid", kOk, 32, 16, 4'500'000, false},
    {"test-2-tracks-type-2.mid", kOk, 32, 16, 9'000'000, false},
    {"test-karaoke-kar.mid", kOk, 59, 29, 10'600'005, false},
    {"test-running-status-metaevent.mid", kOk, 16, 8, 4'000'000, false},
    {"test-running-status-sysex.mid", kOk, 17, 8, 4'000'000, false},
    {"test-corrupt-file-missing-byte.mid", kOk, 16, 8, 4'000'000, true},
    {"test-corrupt-file-extra-byte.mid", kOk, 16, 8, 4'000'000, false},
    {"test-illegal-message-all.mid", kOk, 16, 8, 4'000'000, true},
    {"test-non-midi-track.mid", kOk, 16, 8, 4'000'000, false},
    {"test-track-length.mid", kOk, 2, 1, 1'500'000, false},
    {"test-vlq-4-byte.mid", kOk, 16, 8, 4'000'000, false},
    {"test-empty.mid", kOk, 0, 0, 0, false},
    {"test-empty-file.mid", kErrInvalidFile, 0, 0, 0, false},
    {"test-not-a-midi-file.mid", kErrInvalidFile, 0, 0, 0, false},
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.file;
}

class RealFiles : public testing::TestWithParam<FileCase> {};

TEST_P(RealFiles, ReadAsTheBestPlayersDo) {
    const FileCase& c = GetParam();
    Song song;
    ASSERT_EQ(readSong(load(c.file), song), c.result);
    if (c.result != kOk)
        return;
    EXPECT_EQ(song.messageCount(), c.messages);
    EXPECT_EQ(notesOf(song), c.notes);
    EXPECT_EQ(song.length, c.length);
    EXPECT_EQ(song.damaged, c.damaged);
}

// A test name keeps the file name up to its first dot, with every non-alphanumeric character
// turned into '_': test-c-major-scale.mid gives test_c_major_scale.
INSTANTIATE_TEST_SUITE_P(JazzSoft, RealFiles, testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.file; *c && *c != '.'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The scale's eight notes, each begun and ended, across the system exclusive message that
// running status must outlast.
TEST(RealFiles, EveryNoteOnOfTheScaleIsEnded) {
    Song song;
    ASSERT_EQ(readSong(load("test-running-status-sysex.mid"), song), kOk);
    // open rises on each sounding note-on and falls on each note-off, whether written as 0x8n or
    // as 0x9n with velocity 0, so it returns to 0 only if every note begun is ended.
    int open = 0;
    for (const SongEvent& e : song.events) {
        if (e.kind != EventKind::Channel)
            continue;
        const auto m = song.data(e);
        if ((m[0] & 0xF0) == 0x90 && m[2] > 0)
            ++open;
        else if ((m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0x90)
            --open;
    }
    EXPECT_EQ(notesOf(song), 8);
    EXPECT_EQ(open, 0);
}

} // namespace
} // namespace orbelo::seq::test
