// The command-string front: parses each command, runs it on the alias's player, formats
// the reply.

#include "orbelo/sequencer/CommandFront.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/sequencer/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

namespace orbelo::seq {

struct CommandFront::Device {
    explicit Device(const Clock& clock, PlayerOptions options) : player(clock, options) {}
    Player player;
    int deviceId = 0;
    // What "set tempo" takes its factor against: the tempo the last "status tempo"
    // reported, the file's tempo at the start until one is asked.
    int tempoBase = 120;
};

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool same(std::string_view a, std::string_view b) {
    return lower(a) == lower(b);
}

struct Token {
    std::string_view text;
    std::size_t begin, end; // in the command
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        if (i == s.size())
            break;
        const std::size_t b = i;
        while (i < s.size() && !isBlank(s[i]))
            ++i;
        out.push_back({s.substr(b, i - b), b, i});
    }
    return out;
}

// A decimal number without sign, at most `max`; false when it is anything else.
bool parseNumber(std::string_view s, long max, long& value) {
    if (s.empty() || s.size() > 9)
        return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

// Milliseconds: decimal digits without sign, of any length; a value beyond any song is
// clamped (the player clamps it to the song's end).
bool parseMilliseconds(std::string_view s, SongMicros& ms) {
    if (s.empty())
        return false;
    SongMicros v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = std::min<SongMicros>(v * 10 + (c - '0'), kMaxSongMicros / 1000);
    }
    ms = v;
    return true;
}

// Replies carry 32-bit numbers: a longer time is clamped, never wrapped.
std::string msText(SongMicros us) {
    const SongMicros ms = std::min<SongMicros>(us / 1000, 2147483647);
    return std::to_string(ms);
}

const char* modeText(PlayerMode m) {
    switch (m) {
    case PlayerMode::NotReady:
        return "not ready";
    case PlayerMode::Stopped:
        return "stopped";
    case PlayerMode::Playing:
        return "playing";
    case PlayerMode::Paused:
        return "paused";
    }
    return "not ready";
}

int tempoBpm(std::uint32_t microsPerQuarter) {
    return static_cast<int>(std::lround(TempoMap::bpm(microsPerQuarter)));
}

// Only a regular file: a FIFO would hold the open until a writer came, on the caller's
// thread, and a device would hand out endless bytes. The size is checked before a byte is
// read. Whatever cannot be opened as a regular file is a file that cannot be opened.
int readFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    switch (base::readRegularFile(path, maxBytes, out)) {
    case 0:
        return kOk;
    case EFBIG:
        return kErrOutOfMemory;
    default:
        return kErrFileNotFound;
    }
}

} // namespace

CommandFront::CommandFront(DeviceList& devices, const Clock& clock, FrontOptions options)
    : devices_(devices), clock_(clock), options_(options) {}

CommandFront::~CommandFront() = default;

Player* CommandFront::player(std::string_view alias) {
    std::lock_guard lock(m_);
    auto it = aliases_.find(lower(alias));
    return it == aliases_.end() ? nullptr : &it->second->player;
}

void CommandFront::advanceTo(Nanos t) {
    std::vector<Player*> players;
    {
        std::lock_guard lock(m_);
        for (auto& [name, device] : aliases_)
            players.push_back(&device->player);
    }
    for (Player* p : players)
        p->advanceTo(t);
}

int CommandFront::SendString(std::string_view command, char* reply, std::size_t replyLength,
                             const NoticeFn& notice) {
    std::string text;
    bool notify = false;
    int result = kOk;
    try {
        std::lock_guard lock(m_);
        result = run(command, text, notice, notify);
    } catch (const std::bad_alloc&) {
        result = kErrOutOfMemory;
    } catch (const std::system_error&) {
        result = kErrHardware; // the playback thread could not start
    } catch (...) {
        result = kErrHardware;
    }
    if (reply && replyLength > 0) {
        const std::size_t n = std::min(text.size(), replyLength - 1);
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    // Play reports its own completion; every other notify command completes here.
    if (notify && notice)
        notice(result == kOk ? kNoticeSuccessful : kNoticeFailure);
    return result;
}

// `notify` is set when the command asked for a notice that is still to be sent here.
int CommandFront::run(std::string_view command, std::string& reply, const NoticeFn& notice,
                      bool& notify) {
    const std::vector<Token> tokens = tokenize(command);
    if (tokens.empty())
        return kErrUnrecognizedCommand;
    const std::string verb = lower(tokens[0].text);
    if (verb == "open")
        return open(command.substr(tokens[0].end), notify);

    static constexpr std::string_view kVerbs[] = {"play",  "pause",  "stop", "seek",
                                                  "close", "status", "set"};
    if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs))
        return kErrUnrecognizedCommand;
    if (tokens.size() < 2)
        return kErrMissingParameter;
    auto it = aliases_.find(lower(tokens[1].text));

    std::vector<std::string> words;
    for (std::size_t i = 2; i < tokens.size(); ++i)
        words.push_back(lower(tokens[i].text));
    const bool wantsNotify = !words.empty() && words.back() == "notify";
    if (wantsNotify)
        words.pop_back();
    notify = wantsNotify;
    if (it == aliases_.end())
        return kErrInvalidDeviceId;
    Device& device = *it->second;
    Player& player = device.player;

    if (verb == "play") {
        if (!words.empty())
            return kErrUnrecognizedKeyword;
        notify = false; // the player sends it when the piece ends
        return player.play(wantsNotify ? notice : NoticeFn{});
    }
    if (verb == "pause" || verb == "stop" || verb == "close") {
        if (!words.empty())
            return kErrUnrecognizedKeyword;
        if (verb == "close") {
            player.close();
            aliases_.erase(it);
            return kOk;
        }
        const int r = verb == "pause" ? player.pause() : player.stop();
        if (wantsNotify)
            player.supersedeNotice();
        return r;
    }
    if (verb == "seek") {
        if (words.empty() || (words.size() == 1 && words[0] == "to"))
            return kErrMissingParameter;
        if (words.size() != 2 || words[0] != "to")
            return kErrUnrecognizedKeyword;
        if (words[1] == "start")
            return player.seekToStart();
        const char lead = words[1][0];
        if (lead != '-' && lead != '+' && (lead < '0' || lead > '9'))
            return kErrUnrecognizedKeyword; // a word, not a position
        SongMicros ms = 0;
        if (!parseMilliseconds(words[1], ms))
            return kErrBadInteger;
        const int r = player.seekTo(ms * 1000);
        // The play notice stays with the play; only a seek that asks for its own notice
        // supersedes it, as every other notify command does.
        if (wantsNotify && r == kOk)
            player.supersedeNotice();
        return r;
    }
    if (verb == "status") {
        if (words.empty())
            return kErrMissingParameter;
        if (words.size() != 1)
            return kErrUnrecognizedKeyword;
        const std::string& item = words[0];
        if (item == "length")
            reply = msText(player.length());
        else if (item == "position")
            reply = msText(player.position());
        else if (item == "mode")
            reply = modeText(player.mode());
        else if (item == "tempo") {
            device.tempoBase = tempoBpm(player.fileTempo());
            reply = std::to_string(device.tempoBase);
        } else {
            return kErrUnrecognizedKeyword;
        }
        if (wantsNotify)
            player.supersedeNotice();
        return kOk;
    }
    // set
    if (words.empty())
        return kErrMissingParameter;
    int result = kOk;
    if (words[0] == "time") {
        if (words.size() < 3)
            return kErrMissingParameter;
        if (words.size() != 3 || words[1] != "format")
            return kErrUnrecognizedKeyword;
        if (words[2] != "milliseconds" && words[2] != "ms")
            return kErrUnsupportedFunction;
    } else if (words[0] == "tempo") {
        if (words.size() < 2)
            return kErrMissingParameter;
        if (words.size() != 2)
            return kErrUnrecognizedKeyword;
        long bpm = 0;
        if (!parseNumber(words[1], 65535, bpm))
            return kErrBadInteger;
        // Against the tempo last reported, not the one at the current position: a caller
        // that scales the reported tempo keeps its meaning after the piece changes tempo,
        // setting back the value just read changes nothing, and nothing compounds.
        result = player.setSpeed(static_cast<double>(bpm) / std::max(1, device.tempoBase));
    } else if (words[0] == "port") {
        if (words.size() < 2)
            return kErrMissingParameter;
        if (words.size() != 2)
            return kErrUnrecognizedKeyword;
        long id = 0;
        if (words[1] == "mapper")
            id = devices_.mapperDevice();
        else if (!parseNumber(words[1], 1L << 30, id))
            return kErrBadInteger;
        if (id >= devices_.count())
            return kErrOutputDeviceId;
        // The same device again is opened anew when what it handed out has failed (a sound
        // server that went away for good may be back by now).
        if (id != device.deviceId || !player.output() || player.output()->failure() != 0) {
            int error = kOk;
            std::unique_ptr<MidiSink> sink = devices_.open(static_cast<int>(id), error);
            if (!sink)
                return error != kOk ? error : kErrCannotOpenDevice;
            player.setOutput(std::move(sink));
            device.deviceId = static_cast<int>(id);
        }
    } else {
        return kErrUnrecognizedKeyword;
    }
    if (wantsNotify && result == kOk)
        player.supersedeNotice();
    return result;
}

// "open PATH [type sequencer] [alias NAME] [notify]". The path is unquoted and may hold
// blanks and even these keywords, so the keywords are taken from the end of the command:
// whatever lies between the verb and them is the path, blanks at its ends included ("c.mid "
// is another file than "c.mid"); one blank after the verb and one before the first keyword
// only separate. A path in double quotes is taken without them, and the blanks around it
// only separate.
int CommandFront::open(std::string_view args, bool& notify) {
    std::vector<Token> tokens = tokenize(args);
    std::size_t n = tokens.size();
    if (n > 0 && same(tokens[n - 1].text, "notify")) {
        notify = true;
        --n;
    }
    std::string_view type, alias;
    bool haveType = false, haveAlias = false;
    while (n >= 3) { // a keyword pair, with at least one token of path before it
        const std::string key = lower(tokens[n - 2].text);
        if (key == "type" && !haveType) {
            type = tokens[n - 1].text;
            haveType = true;
        } else if (key == "alias" && !haveAlias) {
            alias = tokens[n - 1].text;
            haveAlias = true;
        } else {
            break;
        }
        n -= 2;
    }
    if (n == 0)
        return kErrMissingParameter;
    // `args` starts with the blank that ends the verb.
    const std::size_t from = 1;
    const std::size_t to = n < tokens.size() ? tokens[n].begin - 1 : args.size();
    std::string path(args.substr(from, to - from));
    const std::string_view quoted =
        args.substr(tokens[0].begin, tokens[n - 1].end - tokens[0].begin);
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
        path = quoted.substr(1, quoted.size() - 2);
    if (haveType && !same(type, "sequencer"))
        return kErrInvalidDeviceName;
    const std::string key = lower(haveAlias ? alias : std::string_view(path));
    if (aliases_.count(key))
        return kErrDeviceOpen;

    std::vector<std::uint8_t> bytes;
    if (const int r = readFile(path, options_.maxFileBytes, bytes); r != kOk)
        return r;
    auto song = std::make_shared<Song>();
    if (const int r = readSong(bytes, *song); r != kOk)
        return r;

    const int id = devices_.mapperDevice();
    int error = kOk;
    std::unique_ptr<MidiSink> sink = devices_.open(id, error);
    if (!sink)
        return error != kOk ? error : kErrCannotOpenDevice;
    auto device = std::make_unique<Device>(clock_, options_.player);
    device->deviceId = id;
    device->tempoBase = tempoBpm(song->tempo.tempoAt(0));
    device->player.setOutput(std::move(sink));
    device->player.load(std::move(song));
    aliases_.emplace(key, std::move(device));
    return kOk;
}

} // namespace orbelo::seq
