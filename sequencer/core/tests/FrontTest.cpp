// The command-string front: a table of commands with their replies and errors, and the
// completion notices.

#include "SongText.h"

#include "orbelo/sequencer/CommandFront.h"
#include "orbelo/sequencer/ErrorTexts.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/NullDevices.h"
#include "orbelo/sequencer/Sinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::seq::test {
namespace {

namespace fs = std::filesystem;
// Converts the millisecond counts used in these tests into the clock's Nanos unit; for example,
// 3000 * kMs is three seconds.
constexpr Nanos kMs = kNanosPerMs;

// Two capture outputs, and a third that cannot be opened.
class TestDevices final : public DeviceList {
public:
    // Keeps a reference to the clock, so the clock must outlive the list. In the fixture, clock_
    // is declared before devices_, so it is constructed first and destroyed last.
    explicit TestDevices(const Clock& clock) : clock_(clock) {}
    // Three ids exist: 0 and 1 open, and 2 fails. The table expects "port 3" to come back as
    // kErrOutputDeviceId, an error open itself never gives.
    int count() const override { return 3; }
    // Ids from 3 up get an empty name.
    std::string name(int id) const override { return id < 3 ? "Test " + std::to_string(id) : ""; }
    // Id 2 reports kErrCannotOpenDevice through the out-parameter and returns null, which the
    // table expects back from "set port 2". Any other id counts one successful open and gets a
    // fresh capture sink on the shared clock, which a test can later reach through the player's
    // output.
    std::unique_ptr<MidiSink> open(int id, int& error) override {
        if (id == 2) {
            error = kErrCannotOpenDevice;
            return nullptr;
        }
        ++opened[id];
        error = kOk;
        return std::make_unique<CaptureSink>(clock_);
    }
    // Successful opens per id. The table test expects 5 for id 0 (one for each song that opened)
    // and 1 for id 1.
    int opened[2] = {0, 0};

private:
    const Clock& clock_;
};

// Each test gets its own folder under the system temp directory, named from the process id and the
// test name. SetUp fills it with the shared MIDI files, and TearDown deletes it.
class Front : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized test names contain '/', which would otherwise turn the folder name into
        // nested directories.
        std::replace(name.begin(), name.end(), '/', '-'); // a table row's name
        dir_ =
            fs::temp_directory_path() / ("orbelo-front-" + std::to_string(::getpid()) + "-" + name);
        // create_directories also makes any missing parents and does not fail when the folder
        // already exists.
        fs::create_directories(dir_);
        // 2000 ms at 120 bpm, 60 bpm from 1000 ms.
        const Bytes song =
            smf::file(0, 96, {cat({{0x00, 0x90, 0x3C, 0x40, 0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F,
                                    0x42, 0x40, 0x00, 0x80, 0x3C, 0x40, 0x60, 0xFF, 0x2F, 0x00}})});
        // The same bytes go under three names. The second has two blanks inside and the third
        // contains the keywords type and alias, so path parsing must keep both whole.
        write("song.mid", song);
        write("with  blank name.mid", song);
        write("x type Foo alias Bar.mid", song);
        // These four bytes are no MIDI file, so opening the file must answer kErrInvalidFile, not
        // kErrFileNotFound.
        write("broken.mid", {'n', 'o', 'p', 'e'});
        // Two huge deltas at 1 tick a quarter and the slowest tempo: about 17 years.
        write("long.mid",
              smf::file(0, 1,
                        {cat({{0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                               0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40},
                              kEndOfTrack})}));
    }
    // remove_all takes the folder together with every file written into it, including the FIFO one
    // test makes.
    void TearDown() override { fs::remove_all(dir_); }

    // The ofstream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before the next line reads it. Binary mode keeps the bytes unchanged.
    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Gives the full path of a file in the folder, for commands built without the DIR placeholder.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    int send(const std::string& command, std::string* reply = nullptr, const NoticeFn& n = {}) {
        char buffer[255];
        // Prefilling with 'x' means the reply read back comes only from what SendString wrote, not
        // from earlier stack contents. The 255 bytes exceed every reply checked here, so none is
        // cut.
        std::memset(buffer, 'x', sizeof buffer);
        const int r = front_.SendString(command, buffer, sizeof buffer, n);
        // Callers that pass no reply still get the error code. The notice callback defaults to
        // empty, meaning no recorder is attached.
        if (reply)
            *reply = buffer;
        return r;
    }
    // Captures this, so notices land in notices_ in the order the front reports them. Tests clear
    // the vector between phases.
    NoticeFn recorder() {
        return [this](int code) { notices_.push_back(code); };
    }

    fs::path dir_;
    // Starts at 1000 ms, and tests only ever move it forward. Members are constructed in
    // declaration order, so clock_ exists before devices_ and front_ take references to it.
    ManualClock clock_{1'000 * kMs};
    TestDevices devices_{clock_};
    // The tests drive playback by moving clock_ and then calling front_.advanceTo with its new
    // time.
    CommandFront front_{devices_, clock_, FrontOptions{PlayerOptions{false, 0}}};
    std::vector<int> notices_;
};

// One row of the table: a command, the error it must return and, when reply is set, the exact
// reply text.
struct Step {
    std::string command; // DIR stands for the test folder
    int error;
    const char* reply; // null: not checked
};

TEST_F(Front, AnswersEveryCommandOfTheTable) {
    // The steps share one front and run in order, so each relies on the ones before. "orbelo"
    // fails with kErrDeviceOpen because Orbelo is already open, so aliases compare without case.
    // The Three row shows that the path runs up to the last type and alias keywords, which leaves
    // "Bar.mid" as no alias. long.mid's length exceeds 32 bits and is answered as 2147483647, with
    // tempo 4.
    const Step steps[] = {
        {"Open DIR/song.mid type Sequencer alias Orbelo", kOk, ""},
        {"set Orbelo time format milliseconds", kOk, ""},
        {"status Orbelo Length", kOk, "2000"},
        {"status Orbelo position", kOk, "0"},
        {"status Orbelo mode", kOk, "stopped"},
        {"status Orbelo tempo", kOk, "120"},
        {"set Orbelo tempo 120", kOk, ""},
        {"set Orbelo port Mapper notify", kOk, ""},
        {"set Orbelo port  1 notify", kOk, ""},
        {"set Orbelo port  2 notify", kErrCannotOpenDevice, nullptr},
        {"set Orbelo port  3", kErrOutputDeviceId, nullptr},
        {"set Orbelo port -1", kErrBadInteger, nullptr},
        {"set Orbelo tempo -5", kErrBadInteger, nullptr},
        {"set Orbelo tempo", kErrMissingParameter, nullptr},
        {"play Orbelo notify", kOk, ""},
        {"status Orbelo mode", kOk, "playing"},
        {"Pause Orbelo notify", kOk, ""},
        {"STATUS ORBELO MODE", kOk, "paused"},
        {"Stop Orbelo", kOk, ""},
        {"status Orbelo mode", kOk, "stopped"},
        {"Seek Orbelo to Start", kOk, ""},
        {"status Orbelo position", kOk, "0"},
        {"Open DIR/song.mid type Sequencer alias orbelo", kErrDeviceOpen, nullptr},
        {"Open DIR/with  blank name.mid type Sequencer alias Two", kOk, ""},
        {"status Two length", kOk, "2000"},
        {"Open DIR/x type Foo alias Bar.mid type Sequencer alias Three", kOk, ""},
        {"status Three mode", kOk, "stopped"},
        {"status Bar.mid mode", kErrInvalidDeviceId, nullptr},
        {"open \"DIR/with  blank name.mid\" type sequencer alias Four", kOk, ""},
        {"Open DIR/missing.mid type Sequencer alias M", kErrFileNotFound, nullptr},
        {"Open DIR/broken.mid type Sequencer alias B", kErrInvalidFile, nullptr},
        {"Open DIR/song.mid type waveaudio alias W", kErrInvalidDeviceName, nullptr},
        {"open", kErrMissingParameter, nullptr},
        {"", kErrUnrecognizedCommand, nullptr},
        {"frobnicate Orbelo", kErrUnrecognizedCommand, nullptr},
        {"status Nobody mode", kErrInvalidDeviceId, nullptr},
        {"status Orbelo", kErrMissingParameter, nullptr},
        {"status Orbelo volume", kErrUnrecognizedKeyword, nullptr},
        {"play Orbelo from 10", kErrUnrecognizedKeyword, nullptr},
        {"seek Orbelo to end", kErrUnrecognizedKeyword, nullptr},
        {"set Orbelo time format smpte 30", kErrUnrecognizedKeyword, nullptr},
        {"set Orbelo time format frames", kErrUnsupportedFunction, nullptr},
        {"set Orbelo volume 3", kErrUnrecognizedKeyword, nullptr},
        {"Open DIR/long.mid type Sequencer alias Long", kOk, ""},
        {"status Long length", kOk, "2147483647"}, // clamped to the 32-bit reply
        {"status Long tempo", kOk, "4"},
        {"close Long", kOk, ""},
        {"close Orbelo", kOk, ""},
        {"status Orbelo mode", kErrInvalidDeviceId, nullptr},
        {"close Two", kOk, ""},
        {"close Three", kOk, ""},
        {"close Four", kOk, ""},
    };
    for (const Step& s : steps) {
        std::string command = s.command;
        // DIR is replaced once; each command holds it at most once.
        if (auto at = command.find("DIR"); at != std::string::npos) {
            command.replace(at, 3, dir_.string());
        }
        std::string reply;
        // Streaming the command names the failing row in the test output.
        EXPECT_EQ(send(command, &reply), s.error) << command;
        if (s.reply) {
            EXPECT_EQ(reply, s.reply) << command;
        }
    }
    // Five opens succeed: Orbelo, Two, Three, Four and Long. The refused opens (duplicate alias,
    // missing, broken, wrong type) leave the count unchanged.
    EXPECT_EQ(devices_.opened[0], 5); // one output a song
    // Only "port 1" reaches id 1. Port 2 fails inside open without counting, and port 3 is refused
    // before open.
    EXPECT_EQ(devices_.opened[1], 1);
}

// What is no regular file cannot be opened, and is refused at once: a FIFO without a writer
// would hold a plain open, and the caller's thread, forever. A file over the limit is refused
// before it is read.
TEST_F(Front, RefusesWhatIsNoRegularFileAndFilesOverTheLimit) {
    // Mode 0600 gives only the owner read and write. The ASSERT ends the test if the FIFO cannot
    // be made.
    ASSERT_EQ(::mkfifo(path("fifo.mid").c_str(), 0600), 0);
    // A FIFO, the folder itself and a device file all answer kErrFileNotFound, the same as a
    // missing file.
    for (const std::string& p : {path("fifo.mid"), dir_.string(), std::string("/dev/zero")})
        EXPECT_EQ(send("open \"" + p + "\" type sequencer alias X"), kErrFileNotFound) << p;
    // Player lookup ignores case, so "x" would find a player under alias X had any of these opens
    // succeeded.
    EXPECT_EQ(front_.player("x"), nullptr);

    // The second FrontOptions field is a size limit of 10, below song.mid's size, so the open
    // fails with kErrOutOfMemory. This command also shows that "type" may be left out.
    CommandFront small{devices_, clock_, FrontOptions{PlayerOptions{false, 0}, 10}};
    char reply[64];
    EXPECT_EQ(small.SendString("open " + path("song.mid") + " alias S", reply, sizeof reply, {}),
              kErrOutOfMemory);
}

TEST_F(Front, NoticesCompleteSupersedeAbortAndFail) {
    ASSERT_EQ(send("Open " + path("song.mid") + " type Sequencer alias Orbelo"), kOk);
    // The play's notice stays pending. Pause with notify ends it as aborted and then reports its
    // own success, giving the order aborted, successful.
    send("play Orbelo notify", nullptr, recorder());
    send("Pause Orbelo notify", nullptr, recorder());
    EXPECT_EQ(notices_, (std::vector<int>{kNoticeAborted, kNoticeSuccessful}));

    notices_.clear();
    send("play Orbelo notify", nullptr, recorder());
    // A set port with notify replaces the pending play notice, which is then reported as
    // superseded rather than aborted.
    send("set Orbelo port  1 notify", nullptr, recorder());
    EXPECT_EQ(notices_, (std::vector<int>{kNoticeSuperseded, kNoticeSuccessful}));

    notices_.clear();
    send("play Orbelo notify", nullptr, recorder());
    // 3000 ms is past the 2000 ms piece, so stepping the front to the new time ends the play
    // successfully.
    clock_.advance(3000 * kMs);
    front_.advanceTo(clock_.now());
    EXPECT_EQ(notices_, std::vector<int>{kNoticeSuccessful});
    std::string reply;
    // After the natural end, the piece is stopped at its length, not back at 0.
    send("status Orbelo mode", &reply);
    EXPECT_EQ(reply, "stopped");
    send("status Orbelo position", &reply);
    EXPECT_EQ(reply, "2000");

    notices_.clear();
    send("Seek Orbelo to Start", nullptr, recorder()); // the notice target, no notify
    send("play Orbelo notify", nullptr, recorder());
    // Stop without notify aborts the pending play but adds no notice of its own. The play to an
    // unknown alias reports failure. Close with notify aborts the last play and then reports
    // success, for four notices in all.
    send("Stop Orbelo", nullptr, recorder());
    send("play Nobody notify", nullptr, recorder());
    send("play Orbelo notify", nullptr, recorder());
    send("close Orbelo notify", nullptr, recorder());
    EXPECT_EQ(notices_, (std::vector<int>{kNoticeAborted, kNoticeFailure, kNoticeAborted,
                                          kNoticeSuccessful}));
}

// One row: the clock moves and the front is stepped, the command goes out, and then position and
// mode are queried when given.
struct SeekStep {
    int advanceMs; // the clock moves first
    std::string command;
    int error;
    const char* position; // "status position" right after; null: not checked
    const char* mode;     // "status mode" right after; null: not checked
};

// Positions in milliseconds of the song's own timeline (song.mid: 1000 ms at 120 bpm, then
// 1000 ms at 60 bpm), in every mode, and the arguments that are refused.
TEST_F(Front, SeeksToMillisecondsInEveryMode) {
    // Traced: seek to 1500 while stopped, play, and 200 ms later the position is 1700. A seek
    // while playing keeps playing from 500, so the pause 300 ms later lands at 800. The 50 ms
    // while paused move nothing, and the stop 100 ms after play lands at 1300. Numbers are plain
    // decimal digits: leading zeros pass, while signs, units and fractions give kErrBadInteger, a
    // word gives kErrUnrecognizedKeyword, and a value past the end clamps to 2000.
    const SeekStep steps[] = {
        {0, "Open DIR/song.mid type Sequencer alias Orbelo", kOk, "0", "stopped"},
        {0, "seek Orbelo to 1500", kOk, "1500", "stopped"},
        {0, "status Orbelo tempo", kOk, "1500", nullptr}, // asked: the tempo there
        {0, "play Orbelo", kOk, "1500", "playing"},
        {200, "status Orbelo mode", kOk, "1700", "playing"},
        {0, "seek Orbelo to 500", kOk, "500", "playing"},
        {300, "Pause Orbelo", kOk, "800", "paused"},
        {0, "seek Orbelo to 1200", kOk, "1200", "paused"},
        {50, "play Orbelo", kOk, "1200", "playing"},
        {100, "Stop Orbelo", kOk, "1300", "stopped"},
        {0, "SEEK ORBELO TO 0000100", kOk, "100", "stopped"},
        {0, "seek Orbelo to 99999999999999999999999", kOk, "2000", "stopped"},
        {0, "seek Orbelo to 2000", kOk, "2000", "stopped"},
        {0, "seek Orbelo to -5", kErrBadInteger, "2000", nullptr},
        {0, "seek Orbelo to +5", kErrBadInteger, "2000", nullptr},
        {0, "seek Orbelo to 12ms", kErrBadInteger, "2000", nullptr},
        {0, "seek Orbelo to 1.5", kErrBadInteger, "2000", nullptr},
        {0, "seek Orbelo to", kErrMissingParameter, "2000", nullptr},
        {0, "seek Orbelo", kErrMissingParameter, "2000", nullptr},
        {0, "seek Orbelo to 5 6", kErrUnrecognizedKeyword, "2000", nullptr},
        {0, "seek Orbelo from 5", kErrUnrecognizedKeyword, "2000", nullptr},
        {0, "seek Orbelo to end", kErrUnrecognizedKeyword, "2000", nullptr},
        {0, "seek Orbelo to five", kErrUnrecognizedKeyword, "2000", nullptr},
        {0, "seek Nobody to 5", kErrInvalidDeviceId, "2000", nullptr},
        {0, "play Orbelo", kOk, "2000", "stopped"}, // at the end: over at once
        {0, "seek Orbelo to 700", kOk, "700", "stopped"},
        {0, "Seek Orbelo to Start", kOk, "0", "stopped"},
    };
    for (const SeekStep& s : steps) {
        std::string command = s.command;
        if (auto at = command.find("DIR"); at != std::string::npos)
            command.replace(at, 3, dir_.string());
        // Moving the clock and stepping the front before the command lets the playing time count
        // between rows.
        clock_.advance(s.advanceMs * kMs);
        front_.advanceTo(clock_.now());
        std::string reply;
        EXPECT_EQ(send(command, &reply), s.error) << command;
        // The tempo row's reply is checked apart from the table. It must be 60, since 1500 ms lies
        // in the song's 60 bpm part.
        if (command == "status Orbelo tempo") {
            EXPECT_EQ(reply, "60") << command;
        }
        // Each status query follows the command at the same clock time, so it reads the position
        // the command left.
        if (s.position) {
            send("status Orbelo position", &reply);
            EXPECT_EQ(reply, s.position) << command;
        }
        if (s.mode) {
            send("status Orbelo mode", &reply);
            EXPECT_EQ(reply, s.mode) << command;
        }
    }
}

// A seek never passes for the end of the piece: the play's notice stays pending and says 1
// when the piece has played to its end from the new place; a seek that asks for a notice
// supersedes it like any other notify command.
TEST_F(Front, SeekKeepsThePlayNoticeAndSilencesWhatSounded) {
    ASSERT_EQ(send("Open " + path("song.mid") + " type Sequencer alias Orbelo"), kOk);
    // The output opened for the song is the CaptureSink handed out by TestDevices, so the cast
    // reaches every message sent to it.
    auto* capture = dynamic_cast<CaptureSink*>(front_.player("Orbelo")->output());
    ASSERT_NE(capture, nullptr);
    send("play Orbelo notify", nullptr, recorder());
    clock_.advance(300 * kMs);
    front_.advanceTo(clock_.now());
    const std::size_t before = capture->size();
    // At 300 ms into the piece, this seek asks for no notice, so the play's notice stays pending.
    ASSERT_EQ(send("seek Orbelo to 1000", nullptr, recorder()), kOk);
    EXPECT_TRUE(notices_.empty());
    std::vector<std::string> sent;
    for (const auto& m : capture->messages())
        sent.push_back(hex(m.bytes));
    // Messages before `before` were sent before the seek. Dropping them leaves only what the seek
    // sent and what followed.
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_NE(std::find(sent.begin(), sent.end(), "b07800"), sent.end()); // all sound off
    EXPECT_NE(std::find(sent.begin(), sent.end(), "b07b00"), sent.end()); // all notes off
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "903c40"), sent.end()); // begun before
    // From 1000 ms the piece has 1000 ms left. After 999 ms the play is still pending, and at the
    // 1000th it ends successfully.
    clock_.advance(999 * kMs);
    front_.advanceTo(clock_.now());
    EXPECT_TRUE(notices_.empty());
    clock_.advance(1 * kMs);
    front_.advanceTo(clock_.now());
    EXPECT_EQ(notices_, std::vector<int>{kNoticeSuccessful});

    notices_.clear();
    // The piece stopped at its end. Seeking to 0 gives the next play the whole piece to cover.
    send("seek Orbelo to 0");
    send("play Orbelo notify", nullptr, recorder());
    // A seek with notify supersedes the play's notice and reports its own success, and the piece
    // keeps playing from 500.
    send("seek Orbelo to 500 notify", nullptr, recorder());
    EXPECT_EQ(notices_, (std::vector<int>{kNoticeSuperseded, kNoticeSuccessful}));
    std::string reply;
    send("status Orbelo mode", &reply);
    EXPECT_EQ(reply, "playing");

    notices_.clear();
    send("play Orbelo notify", nullptr, recorder());
    send("seek Orbelo to 5000", nullptr, recorder()); // dragged to the end: it has ended
    EXPECT_EQ(notices_, std::vector<int>{kNoticeSuccessful});
    send("status Orbelo mode", &reply);
    EXPECT_EQ(reply, "stopped");
}

TEST_F(Front, QueryThenSetTheSameTempoChangesNothing) {
    ASSERT_EQ(send("Open " + path("song.mid") + " type Sequencer alias Orbelo"), kOk);
    // Lookup by "ORBELO" finds the alias Orbelo.
    Player* player = front_.player("ORBELO");
    ASSERT_NE(player, nullptr);
    send("play Orbelo");
    // 1200 ms at factor 1 is past 1000 ms, in the 60 bpm part.
    clock_.advance(1200 * kMs);
    front_.advanceTo(clock_.now());
    std::string reply;
    send("status Orbelo tempo", &reply);
    EXPECT_EQ(reply, "60"); // the file's tempo here, whatever the factor
    // Setting the tempo just reported keeps factor 1. The factor is the set tempo over the last
    // reported one, so 90 / 60 gives 1.5.
    send("set Orbelo tempo" + std::string(" 60"));
    EXPECT_EQ(player->speed(), 1.0);
    send("set Orbelo tempo 90");
    EXPECT_EQ(player->speed(), 1.5);
    // Status reports the file's tempo, not the scaled one, so it stays 60 at factor 1.5.
    send("status Orbelo tempo", &reply);
    EXPECT_EQ(reply, "60");
    // Tempo 0 gives factor 0, yet the mode stays playing.
    send("set Orbelo tempo 0");
    EXPECT_EQ(player->speed(), 0.0);
    send("status Orbelo mode", &reply);
    EXPECT_EQ(reply, "playing");
}

// A one-note piece of `quarters` quarter notes at 120 bpm: its length names the file.
Bytes piece(int quarters) {
    // At 96 ticks a quarter with no tempo event, the Standard MIDI File default of 120 bpm makes
    // each quarter 500 ms, so piece(2) lasts 1000 ms.
    smf::TrackWriter t;
    t.event(0, {0x90, 0x3C, 0x40});
    t.event(96 * quarters, {0x80, 0x3C, 0x40});
    return smf::file(0, 96, {t.body()});
}

// One row: the files to write, the open command, the alias under which the player is then looked
// up, the expected error, and on success the length of the opened piece in ms, which tells which
// file opened.
struct OpenCase {
    const char* label;
    std::vector<std::pair<std::string, int>> files; // name, quarters (500 ms each)
    std::string command;                            // DIR stands for the test folder
    std::string alias;                              // DIR too: an alias that is the path
    int error;
    int lengthMs; // of the piece that opened
};

// Lets gtest print a row by its label instead of its raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.label;
}

// Reuses Front's folder, clock and front for each row.
class OpenPath : public Front, public testing::WithParamInterface<OpenCase> {
protected:
    // Replaces only the first DIR, which is enough since each command and alias holds at most one.
    std::string expand(std::string text) const {
        if (auto at = text.find("DIR"); at != std::string::npos)
            text.replace(at, 3, dir_.string());
        return text;
    }
};

// The path is everything between the verb and the trailing keywords, so a blank at the end
// of a file name names another file.
TEST_P(OpenPath, OpensTheFileNamedBetweenTheVerbAndTheKeywords) {
    const OpenCase& c = GetParam();
    // The files are written here rather than in SetUp, so each row adds only its own names to the
    // shared ones.
    for (const auto& [name, quarters] : c.files)
        write(name, piece(quarters));
    const std::string command = expand(c.command);
    ASSERT_EQ(send(command), c.error) << command;
    // Rows that must fail stop after the error check.
    if (c.error != kOk)
        return;
    Player* player = front_.player(expand(c.alias));
    ASSERT_NE(player, nullptr) << command;
    // length() is in microseconds, so dividing by 1000 gives ms. 1000 means the two-quarter "c.mid
    // " opened, and 500 means the one-quarter "c.mid".
    EXPECT_EQ(player->length() / 1000, c.lengthMs) << command;
}

// Traced: in "DIR/c.mid  type" the first blank belongs to the name and the second separates, so
// "c.mid " (2 quarters, 1000 ms) opens. With one blank, "c.mid" (500 ms) opens. When "c.mid " is
// missing, the open fails rather than falling back to "c.mid". Without an alias, the path itself,
// trailing blank included, is the alias. In quotes, the name is exactly the quoted text.
INSTANTIATE_TEST_SUITE_P(
    Front, OpenPath,
    testing::Values(OpenCase{"TrailingBlankBothExist",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open DIR/c.mid  type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1000},
                    OpenCase{"NoBlankBothExist",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open DIR/c.mid type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             500},
                    OpenCase{"TrailingBlankOnlyThatExists",
                             {{"c.mid ", 2}},
                             "Open DIR/c.mid  type Sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1000},
                    OpenCase{"TrailingBlankOnlyTheOtherExists",
                             {{"c.mid", 1}},
                             "Open DIR/c.mid  type Sequencer alias Orbelo",
                             "orbelo",
                             kErrFileNotFound,
                             0},
                    OpenCase{"TwoTrailingBlanks",
                             {{"c.mid", 1}, {"c.mid ", 2}, {"c.mid  ", 3}},
                             "open DIR/c.mid   type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1500},
                    OpenCase{"TrailingBlankBeforeAliasOnly",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open DIR/c.mid  alias Orbelo notify",
                             "orbelo",
                             kOk,
                             1000},
                    OpenCase{"TrailingBlankBeforeNotifyOnly",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open DIR/c.mid  notify",
                             "DIR/c.mid ",
                             kOk,
                             1000},
                    OpenCase{"TrailingBlankAtTheEnd",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open DIR/c.mid ",
                             "DIR/c.mid ",
                             kOk,
                             1000},
                    OpenCase{"BlanksInsideAndAtTheEnd",
                             {{"a  b.mid", 1}, {"a  b.mid ", 2}},
                             "open DIR/a  b.mid  type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1000},
                    OpenCase{"QuotedWithTrailingBlank",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open \"DIR/c.mid \" type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1000},
                    OpenCase{"QuotedBlanksAroundOnlySeparate",
                             {{"c.mid", 1}, {"c.mid ", 2}},
                             "open  \"DIR/c.mid\"  type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             500},
                    OpenCase{"QuotedWithBlanksInside",
                             {{"a  b.mid", 1}, {"a  b.mid ", 2}},
                             "open \"DIR/a  b.mid\" alias Orbelo",
                             "orbelo",
                             kOk,
                             500},
                    OpenCase{"KeywordsInsideTheName",
                             {{"x type Foo alias Bar.mid ", 2}},
                             "open DIR/x type Foo alias Bar.mid  type sequencer alias Orbelo",
                             "orbelo",
                             kOk,
                             1000}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

// One step of a slider session: the clock moves and the front is stepped, the command goes out,
// and then the reply and the player's speed factor are compared when given.
struct TempoStep {
    int advanceMs; // the clock moves first
    std::string command;
    const char* reply; // null: not checked
    double speed;      // after the command; below 0: not checked
};

// A labelled list of steps, run in order on one opened piece.
struct TempoCase {
    const char* label;
    std::vector<TempoStep> steps;
};

void PrintTo(const TempoCase& c, std::ostream* os) {
    *os << c.label;
}

// Reuses Front's folder, clock and front for each case.
class TempoSlider : public Front, public testing::WithParamInterface<TempoCase> {};

// The slider sends the last reported tempo scaled by 1 + step/10 ("set tempo" 180 for +5
// of 120), and the factor must be that wherever the piece is: before and after its change
// from 120 to 240 bpm, without a new query in between.
TEST_P(TempoSlider, FactorHoldsAcrossTheFilesTempoChanges) {
    // 1000 ms at 120 bpm, then 1000 ms at 240 bpm.
    write("change.mid",
          smf::file(0, 96,
                    {cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x40},
                          {0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90},
                          {0x83, 0x00, 0x80, 0x3C, 0x40},
                          kEndOfTrack})}));
    ASSERT_EQ(send("Open " + path("change.mid") + " type Sequencer alias Orbelo"), kOk);
    // Each step moves the clock and steps the front first, so a position row reflects speed times
    // elapsed time: 400 ms at factor 1.5 gives 600 ms of song.
    for (const TempoStep& s : GetParam().steps) {
        clock_.advance(s.advanceMs * kMs);
        front_.advanceTo(clock_.now());
        // "reopen" is no front command. It closes and reopens the piece to show that close forgets
        // the tempo last reported.
        if (s.command == "reopen") {
            ASSERT_EQ(send("close Orbelo"), kOk);
            ASSERT_EQ(send("Open " + path("change.mid") + " type Sequencer alias Orbelo"), kOk);
            continue;
        }
        std::string reply;
        EXPECT_EQ(send(s.command, &reply), kOk) << s.command;
        if (s.reply) {
            EXPECT_EQ(reply, s.reply) << s.command;
        }
        // Speeds below 0 are skipped, as after "reopen".
        if (s.speed >= 0) {
            EXPECT_EQ(front_.player("Orbelo")->speed(), s.speed) << s.command;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Front, TempoSlider,
    testing::Values(TempoCase{"QueriedAtLoadAndPlay",
                              {
                                  {0, "status Orbelo tempo", "120", 1.0},
                                  {0, "set Orbelo tempo 120", nullptr, 1.0},
                                  {0, "set Orbelo tempo 180", nullptr, 1.5}, // slider at +5
                                  {0, "play Orbelo notify", nullptr, 1.5},
                                  {0, "status Orbelo tempo", "120", 1.5},
                                  {0, "set Orbelo tempo 180", nullptr, 1.5},
                                  {400, "status Orbelo position", "600", 1.5},
                                  // Into the 240 bpm part: the factor holds.
                                  {400, "status Orbelo position", "1200", 1.5},
                                  // Slider moves there, against the tempo read at play.
                                  {0, "set Orbelo tempo 180", nullptr, 1.5},
                                  {0, "set Orbelo tempo 60", nullptr, 0.5},
                                  {0, "set Orbelo tempo 120", nullptr, 1.0},
                                  {200, "status Orbelo position", "1400", 1.0},
                                  // A new query there: the base is what it reported.
                                  {0, "status Orbelo tempo", "240", 1.0},
                                  {0, "set Orbelo tempo 240", nullptr, 1.0},
                                  {0, "set Orbelo tempo 360", nullptr, 1.5},
                                  {0, "status Orbelo tempo", "240", 1.5},
                                  {0, "set Orbelo tempo 360", nullptr, 1.5},
                                  {0, "set Orbelo tempo 240", nullptr, 1.0},
                                  {0, "Stop Orbelo", nullptr, 1.0},
                                  {0, "Seek Orbelo to Start", nullptr, 1.0},
                                  {0, "status Orbelo tempo", "120", 1.0},
                                  {0, "set Orbelo tempo 180", nullptr, 1.5},
                              }},
                    TempoCase{"NeverQueried",
                              {
                                  {0, "play Orbelo", nullptr, 1.0},
                                  {1500, "status Orbelo position", "1500", 1.0},
                                  // The file's tempo at the start is the base.
                                  {0, "set Orbelo tempo 180", nullptr, 1.5},
                                  {0, "set Orbelo tempo 240", nullptr, 2.0},
                                  {0, "status Orbelo tempo", "240", 2.0},
                                  {0, "set Orbelo tempo 120", nullptr, 0.5},
                                  // Close forgets the reported tempo.
                                  {0, "reopen", nullptr, -1},
                                  {0, "set Orbelo tempo 240", nullptr, 2.0},
                              }}),
    [](const testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.label); });

TEST_F(Front, ReplyIsCutToTheBufferAndNulTerminated) {
    ASSERT_EQ(send("Open " + path("song.mid") + " type Sequencer alias Orbelo"), kOk);
    char small[4] = {'a', 'b', 'c', 'd'};
    // A 4-byte buffer holds three characters of "stopped" and the terminating nul.
    EXPECT_EQ(front_.SendString("status Orbelo mode", small, sizeof small), kOk);
    EXPECT_STREQ(small, "sto");
    // A null buffer of size 0 still runs the command and returns its error code.
    EXPECT_EQ(front_.SendString("status Orbelo mode", nullptr, 0), kOk);
}

TEST_F(Front, DefaultDeviceListHasTheNullOutput) {
    NullDeviceList list;
    // NullDeviceList offers one output, id 0. So port 0 is accepted, port 1 is out of range, and
    // the front here runs with its default options.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.name(0), "Null output");
    CommandFront front(list, clock_);
    EXPECT_EQ(
        front.SendString("Open " + path("song.mid") + " type Sequencer alias Orbelo", nullptr, 0),
        kOk);
    EXPECT_EQ(front.SendString("set Orbelo port  0", nullptr, 0), kOk);
    EXPECT_EQ(front.SendString("set Orbelo port  1", nullptr, 0), kErrOutputDeviceId);
    EXPECT_EQ(front.SendString("play Orbelo", nullptr, 0), kOk);
    EXPECT_EQ(front.SendString("close Orbelo", nullptr, 0), kOk);
}

TEST(ErrorTexts, EveryErrorSelectsOneOfTheSixTexts) {
    // Error codes map onto text groups, where related codes share one. A code not listed, such as
    // 12345, falls to Other.
    const std::pair<int, ErrorText> cases[] = {
        {kErrCannotLoadDriver, ErrorText::DriverLoad},
        {kErrCannotOpenDevice, ErrorText::CannotOpenDevice},
        {kErrInvalidDeviceName, ErrorText::CannotOpenDevice},
        {kErrInvalidDeviceId, ErrorText::InvalidDeviceId},
        {kErrOutputDeviceId, ErrorText::InvalidDeviceId},
        {kErrFileNotFound, ErrorText::InvalidFileName},
        {kErrInvalidFile, ErrorText::InvalidFileName},
        {kErrUnsupportedFunction, ErrorText::ActionNotPossible},
        {kErrDeviceNotReady, ErrorText::ActionNotPossible},
        {kErrBadInteger, ErrorText::Other},
        {kErrUnrecognizedCommand, ErrorText::Other},
        {12345, ErrorText::Other},
    };
    // Streaming the error names the failing code in the test output.
    for (const auto& [error, text] : cases)
        EXPECT_EQ(errorTextFor(error), text) << error;
}

} // namespace
} // namespace orbelo::seq::test
