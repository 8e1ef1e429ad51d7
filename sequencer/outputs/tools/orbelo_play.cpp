// orbelo-play: plays a Standard MIDI File, prints its facts or the messages it would send.
//
//   orbelo-play FILE.mid [--speed F]          plays to the default output ("Mapper")
//   --transpose N, --mute CH,..., --solo CH,... shape what plays (also with --render)
//   --loops N keeps a marked loop N times, then fades out (also with --render)
//   --seek MS                                 playing or --capture: start MS milliseconds
//                                             into the piece (its own timeline)
//   orbelo-play FILE.mid --port N             plays to output device N
//   orbelo-play FILE.mid --render OUT.wav     renders to 44.1 kHz 16-bit stereo WAV
//   --max-length T                            refuse a render longer than T (default 2h)
//   orbelo-play --devices                     the output devices as a JSON list
//   --soundfont PATH                          the built-in synthesizer's SoundFont
//   --gain G                                  its gain, 0 to 10 (default $ORBELO_GAIN or 0.5)
//   orbelo-play FILE.mid --info               one JSON object about the file
//   orbelo-play FILE.mid --events             due time (us) and bytes of every message
//   orbelo-play FILE.mid --lyrics             time (ms) and text of every lyric
//   orbelo-play FILE.mid --capture OUT.tsv    plays through the capture output and writes
//                                             due us, sent us and bytes of every message
//   --verbose                                 also the audio libraries' own messages
//   --help                                    the usage text

#include "orbelo/base/Json.h"
#include "orbelo/base/RegularFile.h"
#include "orbelo/outputs/AudioLibraries.h"
#include "orbelo/outputs/Render.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Loops.h"
#include "orbelo/sequencer/Player.h"
#include "orbelo/sequencer/Sinks.h"
#include "orbelo/sequencer/Song.h"
#include "orbelo/sequencer/SongTexts.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace orbelo::seq;
using orbelo::base::jsonString;

namespace {

const char* const kUsage =
    "usage: orbelo-play FILE.mid [--info | --events | --lyrics | --capture OUT.tsv |\n"
    "           --render OUT.wav [--max-length T] | --port N]\n"
    "           [--speed F] [--seek MS] [--soundfont PATH] [--gain G]\n"
    "           [--transpose N] [--mute CH,...] [--solo CH,...] [--loops N]\n"
    "       orbelo-play --devices\n"
    "       --verbose with either: also the audio libraries' own messages\n";

const char* const kHelp =
    "Plays a Standard MIDI File through the built-in synthesizer (or the output --port N of\n"
    "--devices), renders it to a WAV file, or prints what it holds.\n"
    "  --info             one JSON object: format, tracks, division, length, tempo, events,\n"
    "                     the file's own title\n"
    "  --events           due time (us) and bytes of every message\n"
    "  --lyrics           every lyric, one a line: its time (ms) from the start, a tab, its\n"
    "                     text (a line of the song starts with /, a paragraph with \\)\n"
    "  --capture OUT.tsv  play through the capture output; due us, sent us and bytes\n"
    "  --render OUT.wav   44.1 kHz 16-bit stereo WAV, faster than real time; SIGINT,\n"
    "                     SIGTERM or SIGHUP stops it and leaves no file\n"
    "  --max-length T     refuse a render whose piece lasts longer than T at its speed:\n"
    "                     seconds, or a number with s, m or h (90m, 1.5h); default 2h\n"
    "  --port N           play to output device N\n"
    "  --speed F          F times the written tempo (above 0, at most 1000)\n"
    "  --transpose N      every note N semitones up or down (-12 to 12), drums as written\n"
    "  --mute CH,...      channels (1-16) not heard; --solo CH,...: only these heard\n"
    "  --loops N          a loop the piece marks (controller 111, loopStart/loopEnd) played\n"
    "                     N times (1-99), then faded out over 5 s\n"
    "  --seek MS          start playing or capturing MS milliseconds into the piece\n"
    "  --soundfont PATH   the SoundFont (default: $ORBELO_SOUNDFONT, then TimGM6mb)\n"
    "  --gain G           synthesizer gain, 0 to 10 (default: $ORBELO_GAIN, then 0.5); peaks\n"
    "                     above -1 dBFS are limited, not clipped\n"
    "  --devices          the output devices as a JSON list\n"
    "  --help             this text\n"
    "Exits 0 when done, 1 on a bad option, an unreadable file, a render over the limit or\n"
    "an output that fails. A render stopped by a signal ends by that signal.\n";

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

// A whole number from `low` to `high`, nothing else around it.
bool parseWhole(const char* text, long low, long high, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < low || n > high)
        return false;
    value = static_cast<int>(n);
    return true;
}

// A render's default limit: longer pieces are mistakes far more often than wishes.
constexpr double kDefaultMaxRenderSeconds = 2 * 3600;

// "7200", "90m", "1.5h", "45s": seconds above 0. False for anything else.
bool parseDuration(const std::string& text, double& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(value > 0) || value > 1e9)
        return false;
    const std::string unit = end;
    const double scale = unit.empty() || unit == "s" ? 1
                         : unit == "m"               ? 60
                         : unit == "h"               ? 3600
                                                     : 0;
    seconds = value * scale;
    return scale > 0;
}

// SIGINT, SIGTERM or SIGHUP during a render: the render stops at its next step and removes
// its temporary file, then the signal is raised again, so the exit status tells of it. A
// signal the program was started with ignored (nohup) stays ignored; a second one ends the
// program at once.
std::atomic<bool> stopRender{false};
volatile std::sig_atomic_t stopSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free); // set from a signal handler

extern "C" void onStopSignal(int sig) {
    stopSignal = sig;
    stopRender.store(true, std::memory_order_relaxed);
}

void catchStopSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = &onStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
}

// Plays the song on the real clock until it ends.
// Channels "1,3,10" (1-16) as a bit mask; false for anything else.
bool readChannels(const std::string& text, std::uint16_t& mask) {
    mask = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string one = text.substr(at, comma - at);
        char* end = nullptr;
        const long ch = std::strtol(one.c_str(), &end, 10);
        if (one.empty() || *end != '\0' || ch < 1 || ch > 16)
            return false;
        mask = static_cast<std::uint16_t>(mask | (1u << (ch - 1)));
        at = comma + 1;
    }
    return mask != 0;
}

// The play notice: 1 when the piece played to its end, 8 when the output failed.
int playToEnd(const MonotonicClock& clock, std::shared_ptr<const Song> song,
              std::unique_ptr<MidiSink> sink, double speed, SongMicros from, Player*& playerOut,
              std::unique_ptr<Player>& holder, const orbelo::out::Shaping& shaping) {
    holder = std::make_unique<Player>(clock, PlayerOptions{true, 10});
    Player& player = *holder;
    playerOut = &player;
    player.setOutput(std::move(sink));
    player.load(std::move(song));
    player.setSpeed(speed);
    player.setTranspose(shaping.transpose);
    player.setChannels(shaping.muted, shaping.soloed);
    orbelo::seq::keepMarkedLoop(player, *player.song(), shaping.loops);
    if (from > 0)
        player.seekTo(from);
    return player.playToNotice();
}

// What to do when no sound server answers the built-in synthesizer; the program says the
// same with its Device menu for --port.
void noSoundServer(const std::string& why) {
    std::cerr << "orbelo-play: " << why
              << ": start a sound server (PulseAudio, PipeWire or JACK), or write the piece to a "
                 "file with --render OUT.wav, or play it to a MIDI port with --port N "
                 "(--devices lists them)\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string file, capturePath, renderPath;
    bool info = false, events = false, lyrics = false, listDevices = false;
    double speed = 1.0;
    long long seekMs = -1;
    int port = -1;
    double maxRenderSeconds = kDefaultMaxRenderSeconds;
    bool maxLengthGiven = false;
    orbelo::out::DeviceOptions deviceOptions;
    orbelo::out::Shaping shaping;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--info") {
            info = true;
        } else if (a == "--events") {
            events = true;
        } else if (a == "--lyrics") {
            lyrics = true;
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
        } else if (a == "--max-length") {
            if (++i >= argc)
                return usage("--max-length needs a length");
            if (!parseDuration(argv[i], maxRenderSeconds))
                return usage("--max-length takes seconds, or a number with s, m or h (90m, 1.5h)");
            maxLengthGiven = true;
        } else if (a == "--soundfont") {
            if (++i >= argc)
                return usage("--soundfont needs a file name");
            deviceOptions.synth.soundFont = argv[i];
        } else if (a == "--gain") {
            if (++i >= argc)
                return usage("--gain needs a number");
            char* end = nullptr;
            const double gain = std::strtod(argv[i], &end);
            if (end == argv[i] || *end != '\0' || !(gain >= 0) || gain > orbelo::out::kMaxGain)
                return usage("--gain takes a number from 0 to 10");
            deviceOptions.synth.gain = gain;
        } else if (a == "--port") {
            if (++i >= argc)
                return usage("--port needs a device number");
            if (!parseWhole(argv[i], 0, 32767, port))
                return usage("--port takes a device number from 0");
        } else if (a == "--transpose") {
            if (++i >= argc)
                return usage("--transpose needs a number of semitones");
            if (!parseWhole(argv[i], -12, 12, shaping.transpose))
                return usage("--transpose takes semitones from -12 to 12");
        } else if (a == "--loops") {
            if (++i >= argc)
                return usage("--loops needs a number of times");
            if (!parseWhole(argv[i], 1, 99, shaping.loops))
                return usage("--loops takes a number of times from 1 to 99");
        } else if (a == "--mute" || a == "--solo") {
            if (++i >= argc ||
                !readChannels(argv[i], a == "--mute" ? shaping.muted : shaping.soloed))
                return usage("--mute and --solo take channels 1 to 16, as 1,3,10");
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
    if (int(info) + int(events) + int(lyrics) + int(!capturePath.empty()) +
            int(!renderPath.empty()) + int(port >= 0) >
        1)
        return usage(
            "--info, --events, --lyrics, --capture, --render and --port exclude each other");
    if (seekMs >= 0 && (info || events || lyrics || !renderPath.empty()))
        return usage("--seek goes with playing or --capture only");
    if (maxLengthGiven && renderPath.empty())
        return usage("--max-length goes with --render only");
    const SongMicros startTime = seekMs > 0 ? static_cast<SongMicros>(seekMs) * 1000 : 0;

    // Only a regular file (a FIFO would hold the program until a writer came), and its size
    // is checked before a byte is read.
    std::vector<std::uint8_t> bytes;
    if (const int err = orbelo::base::readRegularFile(file, kMaxSongFileBytes, bytes)) {
        if (err == EFBIG)
            std::cerr << "orbelo-play: " << file << " is too large for a MIDI file\n";
        else
            std::cerr << "orbelo-play: cannot read " << file << "\n";
        return 1;
    }
    auto song = std::make_shared<Song>();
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
                  << ", \"damaged\": " << (song->damaged ? "true" : "false")
                  << ", \"title\": " << jsonString(readTexts(*song).title) << "}\n";
        return 0;
    }
    if (lyrics) {
        std::string out;
        for (const Lyric& l : readTexts(*song).lyrics) {
            out += std::to_string(l.time / 1000);
            out += '\t';
            out += l.newParagraph ? "\\" : (l.newLine ? "/" : "");
            out += l.text;
            out += '\n';
        }
        std::cout << out;
        return std::cout.good() ? 0 : 1;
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
        if (const double seconds = orbelo::out::renderedSeconds(*song, speed, shaping.loops);
            seconds > maxRenderSeconds) {
            std::cerr << "orbelo-play: " << file << " lasts " << orbelo::out::durationText(seconds)
                      << (speed != 1 ? " at this speed" : "") << ", longer than the limit of "
                      << orbelo::out::durationText(maxRenderSeconds)
                      << " for a render (--max-length sets it)\n";
            return 1;
        }
        catchStopSignals();
        const auto result = orbelo::out::renderSong(song, renderPath, deviceOptions.synth, speed,
                                                    &stopRender, shaping);
        if (stopSignal != 0) {
            const int sig = stopSignal;
            ::signal(sig, SIG_DFL);
            ::raise(sig);
            return 128 + sig;
        }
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
        playToEnd(clock, song, std::move(capture), speed, startTime, raw, player, shaping);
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
        const DeviceTrouble why = devices->trouble(device);
        if (!why.soundServersTried.empty()) {
            // The built-in synthesizer found no sound server: say what would play instead.
            noSoundServer(why.message);
            return 1;
        }
        std::cerr << "orbelo-play: cannot open output " << device << " ("
                  << (why.message.empty() ? "error " + std::to_string(error) : why.message)
                  << ")\n";
        return 1;
    }
    // A sound server that goes away is waited for (the piece held); one that stays away
    // ends the play.
    if (playToEnd(clock, song, std::move(sink), speed, startTime, raw, player, shaping) ==
        kNoticeFailure) {
        const DeviceTrouble why = devices->trouble(device);
        if (!why.soundServersTried.empty())
            noSoundServer(why.message);
        else
            std::cerr << "orbelo-play: output " << device << " failed ("
                      << (why.message.empty() ? "error" : why.message) << ")\n";
        return 1;
    }
    return 0;
}
