/*
 * Checks that preset names are read from SoundFont files, built in memory from le32, le16, chunk,
 * preset and soundFont and written by Scratch into a per-process temporary folder. The first test
 * reads four presets back by bank and program. The second feeds missing, special, foreign and
 * damaged files and expects no names, except one that still yields one. The last reads the
 * synthesizer's default SoundFont.
 */
#include "orbelo/outputs/SoundFontPresets.h"
#include "orbelo/outputs/Synth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbelo::out;
namespace fs = std::filesystem;

namespace {

std::string le32(std::uint32_t v) {
    return {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
}

std::string le16(std::uint16_t v) {
    return {char(v & 0xff), char(v >> 8 & 0xff)};
}

// Writes a RIFF chunk: the id, the body's unpadded length, the body, then one zero byte when that
// length is odd, so "odd" gives size 3 followed by "odd" and a zero.
std::string chunk(const std::string& id, const std::string& body) {
    return id + le32(static_cast<std::uint32_t>(body.size())) + body +
           std::string(body.size() % 2, '\0');
}

// Builds one 38-byte preset header: the name cut or zero-filled to 20 bytes, then program and bank
// as 16-bit little-endian, then 14 zero bytes; a 20-character name keeps no terminating zero.
std::string preset(const std::string& name, int program, int bank) {
    std::string h = name.substr(0, 20);
    h.resize(20, '\0');
    return h + le16(static_cast<std::uint16_t>(program)) + le16(static_cast<std::uint16_t>(bank)) +
           std::string(14, '\0');
}

// A SoundFont of headers only: an odd-sized info chunk (padded), a little sample data, then
// the presets and the closing "EOP" header.
std::string soundFont(const std::string& presets) {
    const std::string info = chunk("LIST", "INFO" + chunk("INAM", "odd"));
    const std::string samples = chunk("LIST", "sdta" + chunk("smpl", std::string(64, '\x01')));
    const std::string pdta = chunk("LIST", "pdta" + chunk("phdr", presets + preset("EOP", 0, 0)) +
                                               chunk("pbag", std::string(4, '\0')));
    return chunk("RIFF", "sfbk" + info + samples + pdta);
}

// The folder is named after the process id, so separate test processes do not share it; it and
// every file written into it are removed when Scratch goes out of scope.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("orbelo-presets-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

} // namespace

TEST(SoundFontPresets, NamesEachPresetByBankAndProgram) {
    Scratch s;
    const std::string path = s.write(
        "a.sf2", soundFont(preset("Grand Piano   ", 0, 0) + preset("Standard Kit", 0, 128) +
                           preset("Twenty characters!!!", 48, 0) + preset("Sn\xe9", 49, 0)));
    const PresetNames names = readPresetNames(path);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at({0, 0}), "Grand Piano"); // trailing blanks go
    // Keys are {bank, program}, so the kit at bank 128, program 0 is looked up as {128, 0}.
    EXPECT_EQ(names.at({128, 0}), "Standard Kit");
    EXPECT_EQ(names.at({0, 48}), "Twenty characters!!!"); // a full name has no terminator
    // The byte 0xE9 lies outside ASCII and comes back as '?'.
    EXPECT_EQ(names.at({0, 49}), "Sn?");
}

// Whatever is no SoundFont, or a damaged one, gives no names and no crash.
TEST(SoundFontPresets, NothingFromWhatIsNoSoundFont) {
    Scratch s;
    const std::string good = soundFont(preset("Piano", 0, 0));
    const std::string fifo = (s.dir / "fifo.sf2").string();
    // Under POSIX, opening a FIFO for reading waits for a writer, and none is ever opened here, so
    // this case returns only if the reader does not block on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string wrongSize = [] {
        std::string f = soundFont(preset("Piano", 0, 0));
        // Overwrites the phdr chunk's size field, just after its id, with 37, which is no multiple
        // of the 38-byte record.
        const auto at = f.find("phdr") + 4;
        return f.replace(at, 4, le32(37));
    }();
    const std::string hugeList = [&] {
        std::string f = good;
        // Offset 4 is the RIFF chunk's size field; it now claims far more bytes than the file
        // holds.
        return f.replace(4, 4, le32(0xfffffff0u));
    }();
    for (const auto& [name, path] : std::initializer_list<std::pair<const char*, std::string>>{
             {"missing", (s.dir / "none.sf2").string()},
             {"fifo", fifo},
             {"folder", s.dir.string()},
             {"a MIDI file", s.write("a.mid", "MThd\0\0\0\6\0\0\0\1\0\x60")},
             {"cut short", s.write("cut.sf2", good.substr(0, good.size() - 30))},
             {"header size not whole records", s.write("size.sf2", wrongSize)},
             {"RIFF size beyond the file", s.write("huge.sf2", hugeList)},
             {"empty", s.write("empty.sf2", "")}}) {
        SCOPED_TRACE(name);
        const PresetNames names = readPresetNames(path);
        if (std::string(name) == "RIFF size beyond the file") {
            EXPECT_EQ(names.size(), 1u); // the lists it holds are still read
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
}

// The SoundFont the synthesizer loads by default names General MIDI's instruments.
TEST(SoundFontPresets, TheDefaultSoundFontNamesItsPianoAndDrums) {
    const PresetNames names = readPresetNames(defaultSoundFont());
    ASSERT_GE(names.size(), 128u);
    EXPECT_NE(names.at({0, 0}).find("Piano"), std::string::npos) << names.at({0, 0});
    EXPECT_TRUE(names.count({128, 0}));
}
