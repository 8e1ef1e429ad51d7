// orbelo-obx: inspect, create and convert Orbelo32 play lists from the command line.

#include "orbelo/base/AtomicSave.h"
#include "orbelo/base/Json.h"
#include "orbelo/base/RegularFile.h"
#include "orbelo/playtable/M3u.h"
#include "orbelo/playtable/PlayTable.h"
#include "orbelo/playtable/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace orbelo::playtable;
using orbelo::base::jsonString;
namespace fs = std::filesystem;

namespace {

// Printed to stderr with exit 1 when no command is given, to stdout with exit 0 for --help, -h or
// help, and after the message for an unknown command.
const char* const kUsage =
    "usage: orbelo-obx COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  dump FILE                  print the play list as JSON\n"
    "  create [--force] FILE [MIDI...]  make a new play list (plays all, in list order)\n"
    "  add FILE MIDI...           append MIDI files to a play list\n"
    "  export-m3u FILE [OUT]      write the play list as extended M3U (stdout without OUT)\n"
    "  import-m3u [--force] M3U FILE  make a new play list from an M3U list\n"
    "\n"
    "Run 'orbelo-obx COMMAND --help' for one command.\n";

// One row per command. main matches `name` against the first argument, prints `help` when --help
// or -h appears anywhere after it, and passes the arguments after the name to `run`, whose return
// value is the exit status.
struct Command {
    const char* name;
    const char* help;
    int (*run)(const std::vector<std::string>& args);
};

// Returns 1 so a caller can write `return fail(...)` and end with the exit status of a failed
// command.
int fail(const std::string& message) {
    std::cerr << "orbelo-obx: " << message << "\n";
    return 1;
}

// Why a file could not be read, for a message.
std::string readError(int err) {
    // kNotRegularFile is tested before errno values. For EFBIG the limit is shown in MiB by
    // shifting 20 bits, so a limit of 64 << 20 bytes prints 64.
    if (err == orbelo::base::kNotRegularFile)
        return "not a regular file";
    if (err == EFBIG)
        return "larger than " + std::to_string(kMaxM3uBytes >> 20) +
               " MiB, too large for a play list";
    return std::strerror(err);
}

// Gives both the library's text for `code` and the number itself, as in "cannot read FILE: <text>
// (<code>)".
int failTable(const std::string& what, const std::string& file, int code) {
    return fail(what + " " + file + ": " + describeResult(code) + " (" + std::to_string(code) +
                ")");
}

// Splits "--force" off the arguments.
bool takeForce(std::vector<std::string>& args) {
    // Removes only the first "--force". main strips one copy before its option check, so a second
    // copy is then reported as an unknown option.
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == "--force") {
            args.erase(it);
            return true;
        }
    }
    return false;
}

// Any argument of two or more characters that starts with '-' counts as an option, so a file name
// that starts with '-' is refused too. A lone "-" passes. Only the first such argument is
// reported, through `bad`.
bool hasUnknownOption(const std::vector<std::string>& args, std::string& bad) {
    for (const auto& a : args) {
        if (a.size() > 1 && a[0] == '-' && a != "-") {
            bad = a;
            return true;
        }
    }
    return false;
}

// Two lowercase digits per byte, high nibble first: 16 bytes give 32 characters, and 0x3c gives
// "3c".
std::string toHex(const std::array<std::uint8_t, 16>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Works for any container with size() and operator[] whose elements std::to_string takes: {3,1,2}
// gives "[3,1,2]", and an empty list gives "[]".
template <typename List> std::string jsonNumbers(const List& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? "," : "") + std::to_string(list[i]);
    return out + "]";
}

// The object is built by hand. Numbers go out as they are, `reserved` as a hex string, and only
// file and title pass through jsonString after decodeText turns their stored bytes into UTF-8.
// `result` is included so that a partly read table can be shown.
std::string dumpJson(const PlayTable& t, int result) {
    const PlayState& st = t.playState();
    std::ostringstream o;
    o << "{\"result\":" << result << ",\"state\":{\"mode\":" << st.mode
      << ",\"position\":" << st.position << ",\"pri\":" << st.pri << ",\"grp\":" << st.grp
      << ",\"reserved\":\"" << toHex(st.reserved)
      << "\"},\"candidates\":" << jsonNumbers(t.candidates())
      << ",\"playOrder\":" << jsonNumbers(t.playOrder()) << ",\"entries\":[";
    for (std::size_t i = 0; i < t.entries().size(); ++i) {
        const CPlayEntry& e = t.entries().at(i);
        o << (i ? "," : "") << "{\"flag\":" << e.flag << ",\"pri\":" << e.pri
          << ",\"grp\":" << e.grp << ",\"file\":" << jsonString(decodeText(e.fileText()))
          << ",\"title\":" << jsonString(decodeText(e.titleText())) << "}";
    }
    o << "]}";
    return o.str();
}

// Absolute form of a MIDI path given on the command line (the list is usable anywhere).
std::string absolutePath(const std::string& p) {
    // fs::absolute reports errors through `ec`, and on failure the argument is kept as given.
    // lexically_normal drops "." and ".." without touching the disk: from /home/u, "../x.mid"
    // becomes "/home/x.mid".
    std::error_code ec;
    const fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal().string();
}

// `titles` may be shorter than `files` or empty (create and add pass none). The first failure
// returns 1 at once. Entries added before it stay in `t`, but every caller then returns without
// writing.
int addFiles(PlayTable& t, const std::vector<std::string>& files,
             const std::vector<std::string>& titles) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        // An entry holds a path of kMaxPath bytes ended by a NUL. A longer path, or one with a
        // NUL inside, would be stored cut, and a cut path can name another file: the whole
        // command is refused and the list is not written, as for any entry that cannot be
        // added.
        if (files[i].size() > kMaxPath)
            return fail("path longer than " + std::to_string(kMaxPath) +
                        " bytes, which a play list cannot hold: " + files[i]);
        if (files[i].find('\0') != std::string::npos)
            return fail("path with a NUL byte, which a play list cannot hold: " +
                        files[i].substr(0, files[i].find('\0')) + "\\0...");
        const int r = t.AddFile(files[i], 0, 0, 0);
        if (r != kOk)
            return failTable("cannot add", files[i], r);
        // The title goes to the entry just appended, the last one, and an empty title is skipped.
        if (i < titles.size() && !titles[i].empty())
            t.SetTitle(static_cast<std::int16_t>(t.GetSize() - 1), titles[i]);
    }
    return 0;
}

int writeTable(const PlayTable& t, const std::string& file) {
    const int r = t.Write(file);
    return r == kOk ? 0 : failTable("cannot write", file, r);
}

// exists() with an error code returns false when it cannot tell, so then the command goes on as if
// no file were there. It is called before anything is read or added.
int refuseExisting(const std::string& file, bool force) {
    std::error_code ec;
    if (!force && fs::exists(file, ec))
        return fail(file + " exists (use --force to replace it)");
    return 0;
}

// The JSON is printed even when Read fails, so that what was read can be seen, and the exit status
// is still 1.
int cmdDump(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return fail("dump takes one FILE");
    PlayTable t;
    const int r = t.Read(args[0]);
    std::cout << dumpJson(t, r) << "\n";
    if (r != kOk)
        return failTable("cannot read", args[0], r);
    return 0;
}

// Order matters: the existence check, then every file added, then the play mode set and rebuilt,
// and only then the write, so a refused entry leaves no file behind.
int newTable(const std::string& file, const std::vector<std::string>& midi,
             const std::vector<std::string>& titles, bool force) {
    if (int e = refuseExisting(file, force))
        return e;
    PlayTable t;
    if (int e = addFiles(t, midi, titles))
        return e;
    t.SetPlayMode(PM_ALL, 0, 0);
    t.ResetPlayMode();
    return writeTable(t, file);
}

// args[0] is the play list. Every MIDI path is made absolute so that the list works from any
// folder.
int cmdCreate(const std::vector<std::string>& argsIn) {
    auto args = argsIn;
    const bool force = takeForce(args);
    if (args.empty())
        return fail("create needs FILE");
    std::vector<std::string> midi;
    for (std::size_t i = 1; i < args.size(); ++i)
        midi.push_back(absolutePath(args[i]));
    return newTable(args[0], midi, {}, force);
}

// The list must read back whole before anything is appended. It is written over the same file only
// after every file was added, and ResetPlayMode rebuilds the order so play starts over.
int cmdAdd(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return fail("add needs FILE and at least one MIDI file");
    PlayTable t;
    const int r = t.Read(args[0]);
    if (r != kOk)
        return failTable("cannot read", args[0], r);
    std::vector<std::string> midi;
    for (std::size_t i = 1; i < args.size(); ++i)
        midi.push_back(absolutePath(args[i]));
    if (int e = addFiles(t, midi, {}))
        return e;
    t.ResetPlayMode();
    return writeTable(t, args[0]);
}

// Stored bytes are decoded to UTF-8 for the M3U text. Without OUT the text goes to stdout, and the
// stream state is checked after the write.
int cmdExport(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return fail("export-m3u takes FILE [OUT]");
    PlayTable t;
    const int r = t.Read(args[0]);
    if (r != kOk)
        return failTable("cannot read", args[0], r);
    std::vector<M3uEntry> list;
    for (std::size_t i = 0; i < t.entries().size(); ++i) {
        const CPlayEntry& e = t.entries().at(i);
        list.push_back({decodeText(e.fileText()), decodeText(e.titleText())});
    }
    const std::string text = formatM3u(list);
    if (args.size() == 1) {
        std::cout << text;
        return std::cout.good() ? 0 : fail("cannot write to standard output");
    }
    // A failure leaves any old file as it was.
    if (const auto r = orbelo::base::saveFile(args[1], text); !r)
        return fail("cannot write " + args[1] + ": " + std::strerror(r.error));
    return 0;
}

// Exit status of a command that wrote its list but left entries of it out.
constexpr int kLeftOut = 2;

// Flow: strip --force, check for an existing FILE before reading the M3U, read under line and
// entry limits, collect what cannot be held, report it on stderr by line, then write the rest. The
// exit status is 1 when nothing is written and kLeftOut when something is.
int cmdImport(const std::vector<std::string>& argsIn) {
    auto args = argsIn;
    const bool force = takeForce(args);
    if (args.size() != 2)
        return fail("import-m3u takes M3U FILE");
    if (int e = refuseExisting(args[1], force))
        return e;
    // Only a regular file (a FIFO or a device would hold the tool or feed it forever), and
    // nothing larger than any real list.
    M3uList list;
    if (const int err = readM3uFile(args[0], {kMaxM3uLine, kMaxEntries}, list))
        return fail("cannot read " + args[0] + ": " + readError(err));
    using Stop = M3uList::Stop;
    // A line that is too long stops the whole import with exit 1 and no play list.
    if (list.stop == Stop::LongLine)
        return fail(args[0] + ":" + std::to_string(list.line) + ": line longer than " +
                    std::to_string(kMaxM3uLine) + " bytes");
    // What the play list cannot hold is left out, each named on stderr in the list's order;
    // the rest is taken. A path cut to fit would name another file.
    std::vector<std::pair<std::size_t, std::string>> leftOut;
    for (const M3uLeftOut& e : list.leftOut)
        leftOut.emplace_back(e.line, "a NUL byte in the name): " + e.text);
    std::vector<std::string> paths, titles;
    for (const auto& e : list.entries) {
        if (e.address) {
            leftOut.emplace_back(e.line, "no file of this computer): " + e.path);
            continue;
        }
        // The path is normalized before its length is checked, so the check applies to the form
        // that is stored: "a/./b.mid" becomes "a/b.mid".
        std::string path = fs::path(e.path).lexically_normal().string();
        if (path.size() > kMaxPath) {
            leftOut.emplace_back(e.line, "path longer than " + std::to_string(kMaxPath) +
                                             " bytes): " + path);
            continue;
        }
        paths.push_back(std::move(path));
        titles.push_back(e.title);
    }
    // The reader's left-outs come first in the vector, then the entries'. Sorting by line merges
    // the two, and a stable sort keeps two items on the same line in the order they were added.
    std::stable_sort(leftOut.begin(), leftOut.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, why] : leftOut)
        std::cerr << "orbelo-obx: " << args[0] << ":" << line << ": left out (" << why << "\n";
    // list.line is where reading stopped. The entries before it are still written.
    const bool cutShort = list.stop == Stop::TooManyEntries;
    if (cutShort)
        std::cerr << "orbelo-obx: " << args[0] << ":" << list.line << ": more than " << kMaxEntries
                  << " entries: the first " << kMaxEntries
                  << " were taken, the ones from here on left out\n";
    // newTable checks for an existing FILE again before it adds and writes.
    if (int e = newTable(args[1], paths, titles, force))
        return e;
    // For example, one address left out of ten entries gives exit 2 with nine entries written.
    return leftOut.empty() && !cutShort ? 0 : kLeftOut;
}

const Command kCommands[] = {
    {"dump",
     "usage: orbelo-obx dump FILE\n"
     "Reads FILE and prints one JSON object: result, state, candidates, playOrder,\n"
     "entries. Exits 1 (with the reason on stderr) when FILE cannot be read whole;\n"
     "the JSON then shows what was read.\n",
     cmdDump},
    {"create",
     "usage: orbelo-obx create [--force] FILE [MIDI...]\n"
     "Makes a new play list FILE with the MIDI files (absolute paths), playing all\n"
     "entries in list order. An existing FILE is kept unless --force is given.\n"
     "A path longer than 255 bytes is refused, and nothing is written.\n",
     cmdCreate},
    {"add",
     "usage: orbelo-obx add FILE MIDI...\n"
     "Appends the MIDI files to FILE and rebuilds its play order (play starts over).\n"
     "A path longer than 255 bytes is refused, and FILE stays as it was.\n",
     cmdAdd},
    {"export-m3u",
     "usage: orbelo-obx export-m3u FILE [OUT]\n"
     "Writes the entries of FILE as extended M3U (UTF-8, #EXTINF titles) to OUT,\n"
     "or to standard output.\n",
     cmdExport},
    {"import-m3u",
     "usage: orbelo-obx import-m3u [--force] M3U FILE\n"
     "Makes a new play list FILE from an M3U or extended M3U list: .m3u8 is read as\n"
     "UTF-8, .m3u as UTF-8 when it is valid UTF-8, else as CP932 (Japanese Windows).\n"
     "Relative paths are taken from the M3U file's folder; a name with backslashes\n"
     "(a list made on Windows) is taken with slashes when no file of the name as\n"
     "written is there; file://localhost/ addresses are files here. An existing\n"
     "FILE is kept unless --force is given. M3U must be a regular file of at most\n"
     "64 MiB with lines of at most 65536 bytes. An entry the play list cannot hold\n"
     "(a path longer than 255 bytes, a NUL byte in the name, an address such as\n"
     "http://, anything past 32767 entries) is left out and named on stderr; the\n"
     "rest is written.\n"
     "Exit status: 0 all taken, 2 written with entries left out, 1 nothing written.\n",
     cmdImport},
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return std::cerr << kUsage, 1;
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help")
        return std::cout << kUsage, 0;
    for (const Command& c : kCommands) {
        if (args[0] != c.name)
            continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // A help flag anywhere after the command wins over every other check.
        for (const auto& a : rest) {
            if (a == "--help" || a == "-h")
                return std::cout << c.help, 0;
        }
        std::string bad;
        // The check runs on a copy, so the command still gets "--force" and takes it itself.
        auto check = rest;
        takeForce(check);
        if (hasUnknownOption(check, bad))
            return fail("unknown option " + bad + "\n" + c.help);
        // Any std::exception a command throws becomes a message on stderr and exit 1.
        try {
            return c.run(rest);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    // Reached only when no row of kCommands matched the first argument.
    std::cerr << "orbelo-obx: unknown command '" << args[0] << "'\n" << kUsage;
    return 1;
}
