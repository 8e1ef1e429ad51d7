// orbelo-play: plays a Standard MIDI File, prints its facts or the messages it would send.
//
//   orbelo-play FILE.mid [--speed F]          plays to the default output ("Mapper")
//   --seek MS                                 playing or --capture: start MS milliseconds
//                                             into the piece (its own timeline)
//   orbelo-play FILE.mid --port N             plays to output device N
//   orbelo-play FILE.mid --render OUT.wav     renders to 44.1 kHz 16-bit stereo WAV
//   orbelo-play --devices                     the output devices as a JSON list
//   --soundfont PATH                          the built-in synthesizer's SoundFont
//   orbelo-play FILE.mid --info               one JSON object about the file
//   orbelo-play FILE.mid --events             due time (us) and bytes of every message
//   orbelo-play FILE.mid --capture OUT.tsv    plays through the capture output and writes
//                                             due us, sent us and bytes of every message
//   --verbose                                 also the audio libraries' own messages
//   --help                                    the usage text

#include "orbelo/base/Json.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/outputs/Render.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Player.h"
#include "orbelo/sequencer/Sinks.h"
#include "orbelo/sequencer/Song.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace orbelo::seq;
using orbelo::base::jsonString;

namespace {

const char* const kUsage =
    "usage: orbelo-play FILE.mid [--info | --events | --capture OUT.tsv | "
    "--render OUT.wav | --port N] [--speed F] [--seek MS] [--soundfont PATH]\n"
    "       orbelo-play --devices\n"
    "       --verbose with either: also the audio libraries' own messages\n";

const char* const kHelp =
    "Plays a Standard MIDI File through the built-in synthesizer (or the output --port N of\n"
    "--devices), renders it to a WAV file, or prints what it holds.\n"
    "  --info             one JSON object: format, tracks, division, length, tempo, events\n"
    "  --events           due time (us) and bytes of every message\n"
    "  --capture OUT.tsv  play through the capture output; due us, sent us and bytes\n"
    "  --render OUT.wav   44.1 kHz 16-bit stereo WAV, faster than real time\n"
    "  --port N           play to output device N\n"
    "  --speed F          F times the written tempo (above 0, at most 1000)\n"
    "  --seek MS          start playing or capturing MS milliseconds into the piece\n"
    "  --soundfont PATH   the SoundFont (default: $ORBELO_SOUNDFONT, then TimGM6mb)\n"
    "  --devices          the output devices as a JSON list\n"
    "  --help             this text\n"
    "Exits 0 when done, 1 on a bad option, an unreadable file or an output that fails.\n";

int usage(const char* message) {
    std::cerr << "orbelo-play: " << message << "\n" << kUsage;
    return 1;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

bool readAll(const std::string& path, std::vector<std::uint8_t>& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Plays the song on the real clock until it ends.
void playToEnd(const MonotonicClock& clock, std::shared_ptr<const Song> song,
               std::unique_ptr<MidiSink> sink, double speed, SongMicros from, Player*& playerOut,
               std::unique_ptr<Player>& holder) {
    holder = std::make_unique<Player>(clock, PlayerOptions{true, 10});
    Player& player = *holder;
    playerOut = &player;
    player.setOutput(std::move(sink));
    player.load(std::move(song));
    player.setSpeed(speed);
    if (from > 0)
        player.seekTo(from);
    player.playToNotice();
}

} // namespace

int main(int argc, char** argv) {
    std::string file, capturePath, renderPath;
    bool info = false, events = false, listDevices = false;
    double speed = 1.0;
    long long seekMs = -1;
    int port = -1;
    orbelo::out::DeviceOptions deviceOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--info") {
            info = true;
        } else if (a == "--events") {
            events = true;
        } else if (a == "--capture") {
            if (++i >= argc)
                return usage("--capture needs a file name");
            capturePath = argv[i];
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage << kHelp;
            return std::cout.good() ? 0 : 1;
        } else if (a == "--verbose") {
            orbelo::out::showAudioLibraryMessages(true);
        } else if (a == "--devices") {
            listDevices = true;
        } else if (a == "--render") {
            if (++i >= argc)
                return usage("--render needs a file name");
            renderPath = argv[i];
        } else if (a == "--soundfont") {
            if (++i >= argc)
                return usage("--soundfont needs a file name");
            deviceOptions.synth.soundFont = argv[i];
        } else if (a == "--port") {
            if (++i >= argc)
                return usage("--port needs a device number");
            char* end = nullptr;
            const long n = std::strtol(argv[i], &end, 10);
            if (end == argv[i] || *end != '\0' || n < 0 || n > 32767)
                return usage("--port takes a device number from 0");
            port = static_cast<int>(n);
        } else if (a == "--speed") {
            if (++i >= argc)
                return usage("--speed needs a factor");
            char* end = nullptr;
            speed = std::strtod(argv[i], &end);
            if (end == argv[i] || *end != '\0' || !(speed > 0) || speed > 1000)
                return usage("--speed takes a factor above 0 and at most 1000");
        } else if (a == "--seek") {
            if (++i >= argc)
                return usage("--seek needs a position in milliseconds");
            const std::string ms = argv[i];
            if (ms.empty() || ms.size() > 15 ||
                ms.find_first_not_of("0123456789") != std::string::npos)
                return usage("--seek takes a position in milliseconds from 0");
            seekMs = std::stoll(ms);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usage(("unknown option " + a).c_str());
        } else if (file.empty()) {
            file = a;
        } else {
            return usage("more than one file given");
        }
    }
    if (listDevices) {
        if (!file.empty())
            return usage("--devices takes no file");
        auto devices = orbelo::out::SystemDevices::create(deviceOptions);
        std::string out = "[";
        for (int id = 0; id < devices->count(); ++id) {
            out += id ? ", " : "";
            out += "{\"id\": " + std::to_string(id) +
                   ", \"name\": " + jsonString(devices->name(id)) + "}";
        }
        std::cout << out << "]\n";
        return std::cout.good() ? 0 : 1;
    }
    if (file.empty())
        return usage("no file given");
    if (int(info) + int(events) + int(!capturePath.empty()) + int(!renderPath.empty()) +
            int(port >= 0) >
        1)
        return usage("--info, --events, --capture, --render and --port exclude each other");
    if (seekMs >= 0 && (info || events || !renderPath.empty()))
        return usage("--seek goes with playing or --capture only");
    const SongMicros startTime = seekMs > 0 ? static_cast<SongMicros>(seekMs) * 1000 : 0;

    std::vector<std::uint8_t> bytes;
    if (!readAll(file, bytes)) {
        std::cerr << "orbelo-play: cannot read " << file << "\n";
        return 1;
    }
    auto song = std::make_shared<Song>();
    if (bytes.size() > kMaxSongFileBytes) {
        std::cerr << "orbelo-play: " << file << " is too large for a MIDI file\n";
        return 1;
    }
    if (readSong(bytes, *song) != kOk) {
        std::cerr << "orbelo-play: " << file << " is not a usable MIDI file\n";
        return 1;
    }

    if (info) {
        char length[64];
        std::snprintf(length, sizeof length, "%.3f", static_cast<double>(song->length) / 1000.0);
        char bpm[64];
        std::snprintf(bpm, sizeof bpm, "%.6g", song->initialBpm());
        std::cout << "{\"format\": " << song->format << ", \"tracks\": " << song->tracks
                  << ", \"division\": " << song->division << ", \"lengthMs\": " << length
                  << ", \"tempoBpm\": " << bpm << ", \"events\": " << song->messageCount()
                  << ", \"damaged\": " << (song->damaged ? "true" : "false") << "}\n";
        return 0;
    }
    if (events) {
        std::string out;
        for (const SongEvent& e : song->events) {
            if (!e.isMessage())
                continue;
            out += std::to_string(e.time);
            out += '\t';
            out += hex(song->data(e));
            out += '\n';
        }
        std::cout << out;
        return std::cout.good() ? 0 : 1;
    }

    if (!renderPath.empty()) {
        const auto result = orbelo::out::renderSong(song, renderPath, deviceOptions.synth, speed);
        if (result.error != kOk) {
            std::cerr << "orbelo-play: " << result.message << " (error " << result.error << ")\n";
            return 1;
        }
        return 0;
    }

    MonotonicClock clock;
    std::unique_ptr<Player> player;
    Player* raw = nullptr;
    if (!capturePath.empty()) {
        std::ofstream out(capturePath);
        if (!out) {
            std::cerr << "orbelo-play: cannot write " << capturePath << "\n";
            return 1;
        }
        std::size_t totalBytes = 0;
        for (const SongEvent& e : song->events)
            totalBytes += e.isMessage() ? e.size : 0;
        const std::size_t count = song->messageCount();
        // Room for the messages and the silencing and chase messages around them.
        auto capture = std::make_unique<CaptureSink>(clock, count + 4096, totalBytes + 65536);
        CaptureSink* cap = capture.get();
        const Nanos start = clock.now();
        playToEnd(clock, song, std::move(capture), speed, startTime, raw, player);
        std::string text;
        for (const CapturedMessage& m : cap->messages()) {
            text += std::to_string((m.due - start) / 1000);
            text += '\t';
            text += std::to_string((m.sent - start) / 1000);
            text += '\t';
            text += hex(m.bytes);
            text += '\n';
        }
        out << text;
        out.flush();
        if (!out) {
            std::cerr << "orbelo-play: cannot write " << capturePath << "\n";
            return 1;
        }
        return 0;
    }

    auto devices = orbelo::out::SystemDevices::create(deviceOptions);
    const int device = port >= 0 ? port : devices->mapperDevice();
    int error = kOk;
    std::unique_ptr<MidiSink> sink = devices->open(device, error);
    if (!sink) {
        const std::string why = devices->lastMessage();
        if (device == 0 && error == kErrCannotOpenDevice) {
            // The built-in synthesizer found no sound server: say what would play instead.
            std::cerr << "orbelo-play: " << why
                      << ": start a sound server (PulseAudio, PipeWire or JACK), or write the "
                         "piece to a file with --render OUT.wav, or play it to a MIDI port "
                         "with --port N (--devices lists them)\n";
            return 1;
        }
        std::cerr << "orbelo-play: cannot open output " << device << " ("
                  << (why.empty() ? "error " + std::to_string(error) : why) << ")\n";
        return 1;
    }
    playToEnd(clock, song, std::move(sink), speed, startTime, raw, player);
    return 0;
}
