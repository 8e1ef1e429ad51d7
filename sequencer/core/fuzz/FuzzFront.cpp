// Fuzzes the command-string front: each input line is one command, sent to a front whose
// players run on a manual clock that moves 250 ms after every command. Files to open are
// written at start-up under /tmp/orbelo-fuzz-front/.

#include "orbelo/sequencer/CommandFront.h"
#include "orbelo/sequencer/NullDevices.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace orbelo::seq;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path dir = "/tmp/orbelo-fuzz-front";
    std::filesystem::create_directories(dir);
    // Two quarter notes and a tempo change, format 1.
    const unsigned char song[] = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    1,    0,    2,    0,    96,   'M',
        'T',  'r',  'k',  0,    0,    0,    11,   0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00,
        0xFF, 0x2F, 0x00, 'M',  'T',  'r',  'k',  0,    0,    0,    17,   0x00, 0xC0, 0x05, 0x00,
        0x90, 0x3C, 0x40, 0x60, 0x3E, 0x40, 0x60, 0x80, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    for (const char* name : {"song.mid", "x type Foo alias Bar.mid"})
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(song), sizeof song);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int notices = 0; // outlives the front: closing it aborts a pending play with a notice
    ManualClock clock(0);
    NullDeviceList devices;
    FrontOptions options;
    options.player.threaded = false;
    options.maxFileBytes = 1 << 16;
    CommandFront front(devices, clock, options);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    char reply[255];
    std::size_t at = 0;
    for (int n = 0; n < 64 && at <= input.size(); ++n) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos)
            end = input.size();
        front.SendString(input.substr(at, end - at), reply, sizeof reply, [&](int) { ++notices; });
        clock.advance(250'000'000);
        front.advanceTo(clock.now());
        at = end + 1;
    }
    return 0;
}
