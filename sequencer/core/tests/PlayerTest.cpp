// The engine on a manual clock, stepped by hand (and once on its own thread).

#include "SongText.h"

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Loops.h"
#include "orbelo/sequencer/Player.h"
#include "orbelo/sequencer/Sinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <random>

namespace orbelo::seq::test {
namespace {

using smf::TrackWriter;

constexpr Nanos kMs = kNanosPerMs;

// Channel 0: volume, program, bend and pitch-bend range (RPN 0) at the start, then three
// quarter notes (500 ms each at 120 bpm); channel 9: a long note. Length 2000 ms.
std::shared_ptr<const Song> testSong() {
    const Bytes track = cat(
        {{0x00, 0xB0, 0x07, 0x64, 0x00, 0xC0, 0x05, 0x00, 0xE0, 0x00, 0x50, 0x00, 0xB0, 0x65, 0x00,
          0x00, 0x64, 0x00, 0x00, 0x06, 0x0C, 0x00, 0x90, 0x3C, 0x40, 0x00, 0x99, 0x24, 0x40, 0x60,
          0x80, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40, 0x60, 0x80, 0x3E, 0x40, 0x00, 0x90, 0x40, 0x40,
          0x60, 0x80, 0x40, 0x40, 0x00, 0x89, 0x24, 0x40, 0x60, 0xFF, 0x2F, 0x00}});
    auto song = std::make_shared<Song>();
    EXPECT_EQ(readSong(smf::file(0, 96, {track}), *song), kOk);
    return song;
}

// Hands everything to a capture the test owns, so the capture outlives output changes.
class Forward final : public MidiSink {
public:
    explicit Forward(CaptureSink& to) : to_(to) {}
    Nanos lookahead() const override { return to_.lookahead(); }
    void send(std::span<const std::uint8_t> bytes, Nanos due) override { to_.send(bytes, due); }
    void discardPending() override { to_.discardPending(); }
    void songChanged() override { to_.songChanged(); }
    int failure() const override { return to_.failure(); }
    Nanos stalledAt() const override { return to_.stalledAt(); }

private:
    CaptureSink& to_;
};

struct Rig {
    explicit Rig(Nanos lookahead = 0)
        : owned(std::make_unique<CaptureSink>(clock, 4096, 65536, lookahead)),
          capture(owned.get()) {
        player.setOutput(std::make_unique<Forward>(*owned));
        player.load(testSong());
    }
    NoticeFn recorder() {
        return [this](int code) { notices.push_back(code); };
    }
    // Moves the clock to `t` in 1 ms steps, stepping the engine at each.
    void runTo(Nanos t) {
        player.advanceTo(clock.now());
        while (clock.now() < t) {
            clock.set(std::min(t, clock.now() + kMs));
            player.advanceTo(clock.now());
        }
    }
    std::vector<std::string> sentSince(std::size_t from) const {
        std::vector<std::string> out;
        const auto all = capture->messages();
        for (std::size_t i = from; i < all.size(); ++i)
            out.push_back(hex(all[i].bytes));
        return out;
    }

    ManualClock clock{1'000 * kMs};
    std::unique_ptr<CaptureSink> owned;
    CaptureSink* capture = nullptr;
    std::vector<int> notices; // before the player: its destructor may still send a notice
    Player player{clock, PlayerOptions{false, 0}};
};

const std::vector<std::string> kSilenceCh0 = {"b04000", "b04200", "b04300",
                                              "b07800", "b07900", "b07b00"};

TEST(Player, PlaysToTheEndOnTimeAndNotifiesSuccess) {
    Rig rig;
    const Nanos start = rig.clock.now();
    ASSERT_EQ(rig.player.play(rig.recorder()), kOk);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    rig.runTo(start + 1999 * kMs);
    EXPECT_TRUE(rig.notices.empty());
    rig.runTo(start + 2000 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
    EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);
    EXPECT_EQ(rig.player.position(), 2'000'000);

    const auto sent = rig.capture->messages();
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(hex(sent[9].bytes), "903e40");
    EXPECT_EQ(sent[9].due, start + 500 * kMs);
    for (const auto& m : sent)
        EXPECT_EQ(m.sent, m.due); // stepped every ms: each message goes out at its due time
}

TEST(Player, StopAbortsAndSilencesTheChannelsThatSounded) {
    Rig rig;
    rig.player.play(rig.recorder());
    rig.runTo(rig.clock.now() + 600 * kMs);
    const std::size_t before = rig.capture->size();
    ASSERT_EQ(rig.player.stop(), kOk);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeAborted});
    EXPECT_GE(rig.capture->discardCount(), 1);
    auto expected = kSilenceCh0;
    for (const char* m : {"b94000", "b94200", "b94300", "b97800", "b97900", "b97b00"})
        expected.push_back(m);
    EXPECT_EQ(rig.sentSince(before), expected);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);
    EXPECT_EQ(rig.player.position(), 600'000);
    EXPECT_EQ(rig.player.seekToStart(), kOk);
    EXPECT_EQ(rig.player.position(), 0);
}

TEST(Player, PauseAndResumeKeepThePositionAndChaseTheChannelState) {
    Rig rig;
    rig.player.play();
    rig.runTo(rig.clock.now() + 700 * kMs);
    ASSERT_EQ(rig.player.pause(), kOk);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Paused);
    rig.runTo(rig.clock.now() + 5000 * kMs);
    EXPECT_EQ(rig.player.position(), 700'000);

    const std::size_t before = rig.capture->size();
    const Nanos resumed = rig.clock.now();
    rig.player.play();
    // Program, controllers, the RPN value with the selection left as the file left it,
    // pitch bend: all before the next note.
    const auto chase = rig.sentSince(before);
    const std::vector<std::string> expectedChase = {"c005",   "b00764", "b06500", "b06400",
                                                    "b0060c", "b06500", "b06400", "e00050"};
    ASSERT_GE(chase.size(), expectedChase.size());
    EXPECT_EQ(std::vector<std::string>(chase.begin(), chase.begin() + 8), expectedChase);
    rig.runTo(resumed + 300 * kMs); // song time 1000 ms
    const auto all = rig.capture->messages();
    EXPECT_EQ(hex(all.back().bytes), "904040");
    EXPECT_EQ(all.back().due, resumed + 300 * kMs);
}

TEST(Player, SpeedFactorScalesTheTimeline) {
    Rig rig;
    const Nanos start = rig.clock.now();
    rig.player.setSpeed(2.0);
    rig.player.play(rig.recorder());
    rig.runTo(start + 250 * kMs); // song time 500 ms
    EXPECT_EQ(rig.player.position(), 500'000);
    rig.player.setSpeed(0.5);
    rig.runTo(start + 1250 * kMs); // + 1000 ms at half speed: song time 1000 ms
    const auto all = rig.capture->messages();
    EXPECT_EQ(hex(all.back().bytes), "904040");
    EXPECT_EQ(all.back().due, start + 1250 * kMs);
    rig.runTo(start + 3250 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
}

TEST(Player, FactorZeroHoldsSilencedAndGoesOnWhenItRises) {
    Rig rig;
    rig.player.play(rig.recorder());
    rig.runTo(rig.clock.now() + 700 * kMs);
    std::size_t before = rig.capture->size();
    rig.player.setSpeed(0);
    auto sent = rig.sentSince(before);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 6), kSilenceCh0);
    before = rig.capture->size();
    rig.runTo(rig.clock.now() + 10'000 * kMs);
    EXPECT_EQ(rig.capture->size(), before);
    EXPECT_EQ(rig.player.position(), 700'000);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    rig.player.setSpeed(1);
    EXPECT_EQ(rig.sentSince(before).front(), "c005"); // chase
    rig.runTo(rig.clock.now() + 1300 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
}

// Pause, play, stop, seeks, speeds, other outputs, transposing, muting, soloing and loops in any
// order: no note is left sounding, none is struck twice.
TEST(Player, EveryNoteOnIsEndedWhateverTheUserDoes) {
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        Rig rig;
        rig.player.play();
        for (int step = 0; step < 12; ++step) {
            rig.runTo(rig.clock.now() + (random() % 400) * kMs);
            switch (random() % 9) {
            case 0:
                rig.player.pause();
                break;
            case 1:
                rig.player.play();
                break;
            case 2:
                rig.player.stop();
                break;
            case 3:
                if (random() % 2)
                    rig.player.seekToStart();
                else
                    rig.player.seekTo(static_cast<SongMicros>(random() % 2500) * 1000);
                break;
            case 4:
                rig.player.setSpeed((random() % 3) * 0.75);
                break;
            case 5:
                rig.player.setTranspose(static_cast<int>(random() % 25) - 12);
                break;
            case 7:
                rig.player.setLoop(500'000, 2'000'000, 1 + static_cast<int>(random() % 3),
                                   static_cast<Nanos>(random() % 2) * 700 * kMs);
                break;
            case 6:
                rig.player.setChannels(static_cast<std::uint16_t>(random() % 4),
                                       static_cast<std::uint16_t>(random() % 4 == 0 ? 1 : 0));
                break;
            default: { // moved to another output and back
                CaptureSink other(rig.clock);
                rig.player.setOutput(std::make_unique<Forward>(other));
                rig.player.setOutput(std::make_unique<Forward>(*rig.owned));
                break;
            }
            }
        }
        rig.player.close();
        // Only the first output is checked: every note-on it got must be ended on it.
        std::array<std::array<int, 128>, 16> on{};
        for (const auto& m : rig.capture->messages()) {
            const int ch = m.bytes[0] & 0x0F, kind = m.bytes[0] & 0xF0;
            if (kind == 0x90 && m.bytes[2] > 0)
                ++on[ch][m.bytes[1]];
            else if (kind == 0x80 || kind == 0x90)
                on[ch][m.bytes[1]] = std::max(0, on[ch][m.bytes[1]] - 1);
            else if (kind == 0xB0 && m.bytes[1] == 123)
                on[ch].fill(0);
        }
        for (int ch = 0; ch < 16; ++ch)
            for (int n = 0; n < 128; ++n)
                EXPECT_EQ(on[ch][n], 0) << "round " << round << " channel " << ch << " note " << n;
    }
}

TEST(Player, TransposeMovesMelodicNotesOnlyAndEndsEachOnItsOwnKey) {
    Rig rig;
    const Nanos start = rig.clock.now();
    ASSERT_EQ(rig.player.setTranspose(2), kOk);
    EXPECT_EQ(rig.player.setTranspose(13), kErrBadInteger);
    EXPECT_EQ(rig.player.transpose(), 2);
    rig.player.play();
    rig.runTo(start + 100 * kMs);
    // C4 goes out as D4, the drum note of channel 10 as written.
    auto sent = rig.sentSince(0);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "903e40"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "992440"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "903c40"), sent.end());
    // Down a semitone while D4 sounds: it is silenced, the next note comes a semitone down
    // (D4 written, C#4 sent), and the silenced note's end is not sent to another key.
    const std::size_t before = rig.capture->size();
    ASSERT_EQ(rig.player.setTranspose(-1), kOk);
    rig.runTo(start + 1100 * kMs);
    sent = rig.sentSince(before);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "b07b00"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "803b40"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "903d40"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "803d40"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "b97b00"), sent.end()) << "drums sound on";
}

TEST(Player, AMutedChannelIsSilencedAtOnceAndASoloLeavesOnlyItsChannel) {
    Rig rig;
    const Nanos start = rig.clock.now();
    rig.player.play();
    rig.runTo(start + 100 * kMs);
    std::size_t before = rig.capture->size();
    rig.player.setChannels(1u << 0, 0); // channel 1 muted
    auto sent = rig.sentSince(before);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "b07b00"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "b97b00"), sent.end());
    rig.runTo(start + 600 * kMs);
    sent = rig.sentSince(before);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "903e40"), sent.end()) << "no note on a mute";
    // Solo channel 1: channel 10 falls silent, channel 1 plays again.
    before = rig.capture->size();
    rig.player.setChannels(1u << 0, 1u << 0);
    rig.runTo(start + 1600 * kMs);
    sent = rig.sentSince(before);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "b97b00"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "904040"), sent.end());
    EXPECT_EQ(rig.player.notesStruck(0), 2u);
    EXPECT_EQ(rig.player.lastVelocity(0), 0x40);
}

// A channel a bank select makes a drum part is not transposed; 121 makes it melodic again.
TEST(Player, BankSelectsMakeDrumParts) {
    TrackWriter t;
    t.event(0, {0xB2, 0x00, 127});
    t.event(0, {0x92, 36, 100});
    t.event(96, {0xB2, 0x00, 0});
    t.event(96, {0x92, 38, 100});
    t.event(192, {0xB9, 0x00, 121});
    t.event(192, {0x99, 40, 100});
    auto song = std::make_shared<Song>();
    ASSERT_EQ(readSong(smf::file(0, 96, {t.body(300)}), *song), kOk);
    Rig rig;
    rig.player.load(song);
    rig.player.setTranspose(1);
    const std::size_t before = rig.capture->size();
    rig.player.play();
    rig.runTo(rig.clock.now() + 1500 * kMs);
    const auto sent = rig.sentSince(before);
    for (const char* m : {"922464", "922764", "992964"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), m), sent.end()) << m;
}

// Four quarter notes (keys 60-63), the loop from the second (CC 111 there) to the end.
std::shared_ptr<const Song> loopSong() {
    TrackWriter t;
    t.event(0, {0xB0, 0x07, 100});
    for (int q = 0; q < 4; ++q) {
        if (q == 1)
            t.event(96, {0xB0, 111, 0});
        t.event(q * 96, {0x90, static_cast<std::uint8_t>(60 + q), 100});
        t.event(q * 96 + 90, {0x80, static_cast<std::uint8_t>(60 + q), 0});
    }
    auto song = std::make_shared<Song>();
    EXPECT_EQ(readSong(smf::file(0, 96, {t.body(384)}), *song), kOk);
    return song;
}

int count(const Rig& rig, const char* message) {
    const auto sent = rig.sentSince(0);
    return static_cast<int>(std::count(sent.begin(), sent.end(), message));
}

// Where pieces mark their loops, and how long a kept loop makes them.
TEST(Player, LoopMarksAndTheLengthTheyMake) {
    struct Case {
        const char* name;
        std::function<void(TrackWriter&)> marks;
        SongMicros start, end;
    };
    const std::vector<Case> cases = {
        {"none", [](TrackWriter&) {}, -1, -1},
        {"controller 111 to the end",
         [](TrackWriter& t) {
             t.event(96, {0xB0, 111, 0});
         },
         500'000, 2'000'000},
        {"markers",
         [](TrackWriter& t) {
             t.meta(96, 0x06, "loopStart");
             t.meta(288, 0x06, "loopEnd");
         },
         500'000, 1'500'000},
        {"the first start counts",
         [](TrackWriter& t) {
             t.event(96, {0xB1, 111, 0});
             t.meta(192, 0x06, "loopStart");
         },
         500'000, 2'000'000},
        {"other markers", [](TrackWriter& t) { t.meta(96, 0x06, "Verse"); }, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackWriter t;
        t.event(0, {0x90, 60, 100});
        c.marks(t);
        t.event(384, {0x80, 60, 0});
        Song song;
        ASSERT_EQ(readSong(smf::file(0, 96, {t.body(384)}), song), kOk);
        const LoopMarks m = findLoopMarks(song);
        EXPECT_EQ(m.start, c.start);
        EXPECT_EQ(m.end, c.end);
        EXPECT_EQ(m.loops(), c.start >= 0);
        const SongMicros heard = loopedLength(song, m, 2, kLoopFadeMicros);
        EXPECT_EQ(heard,
                  m.loops() ? m.start + 2 * (m.end - m.start) + kLoopFadeMicros : song.length);
        EXPECT_EQ(loopedLength(song, m, 0, kLoopFadeMicros), song.length);
    }
}

TEST(Player, ALoopPlaysItsTimesThenFadesOutAndEnds) {
    Rig rig;
    rig.player.load(loopSong());
    ASSERT_EQ(rig.player.setLoop(500'000, 2'000'000, 2, 1000 * kMs), kOk);
    const Nanos start = rig.clock.now();
    rig.player.play(rig.recorder());
    // 0-2 s, the loop again 2-3.5 s, then once more fading from 3.5 s to 4.5 s.
    rig.runTo(start + 4400 * kMs);
    EXPECT_TRUE(rig.notices.empty());
    EXPECT_GE(rig.player.position(), 1'300'000); // inside the loop, truthfully
    EXPECT_LE(rig.player.position(), 1'500'000);
    rig.runTo(start + 4600 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
    EXPECT_EQ(count(rig, "903c64"), 1);
    EXPECT_EQ(count(rig, "903d64"), 3);
    EXPECT_EQ(count(rig, "903e64"), 3);
    EXPECT_EQ(count(rig, "903f64"), 2);
    // The fade lowers channel volume step by step from 100 to nothing.
    std::vector<int> volumes;
    for (const auto& m : rig.capture->messages())
        if (m.bytes.size() == 3 && m.bytes[0] == 0xB0 && m.bytes[1] == 7 && m.due > start)
            volumes.push_back(m.bytes[2]);
    ASSERT_GE(volumes.size(), 10u);
    EXPECT_TRUE(std::is_sorted(volumes.rbegin(), volumes.rend()));
    EXPECT_LE(volumes.back(), 10);
}

TEST(Player, WithoutAFadeTheLoopPlaysItsTimesAndThePieceEnds) {
    Rig rig;
    rig.player.load(loopSong());
    ASSERT_EQ(rig.player.setLoop(500'000, 2'000'000, 2, 0), kOk);
    EXPECT_EQ(rig.player.setLoop(500'000, 505'000, 2, 0), kErrBadInteger); // too short
    const Nanos start = rig.clock.now();
    rig.player.play(rig.recorder());
    rig.runTo(start + 3600 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
    EXPECT_EQ(count(rig, "903d64"), 2);
    // A new piece plays straight through.
    rig.notices.clear();
    rig.player.load(loopSong());
    rig.player.play(rig.recorder());
    rig.runTo(rig.clock.now() + 2100 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
}

TEST(Player, HandsMessagesOverWithinTheSinksLookahead) {
    Rig rig(20 * kMs);
    const Nanos start = rig.clock.now();
    rig.player.play();
    rig.runTo(start + 480 * kMs);
    const auto all = rig.capture->messages();
    EXPECT_EQ(hex(all.back().bytes), "903e40");
    EXPECT_EQ(all.back().due, start + 500 * kMs);
    EXPECT_EQ(all.back().sent, start + 480 * kMs);
    // Pausing before they are due discards them; resuming hands them over again.
    rig.player.pause();
    rig.player.play();
    rig.player.advanceTo(rig.clock.now());
    EXPECT_EQ(hex(rig.capture->messages().back().bytes), "903e40");
}

TEST(Player, OutputChangeMovesPlaybackToTheNewSink) {
    Rig rig;
    EXPECT_EQ(rig.capture->songChangeCount(), 1);
    rig.player.play(rig.recorder());
    rig.runTo(rig.clock.now() + 700 * kMs);
    auto second = std::make_unique<CaptureSink>(rig.clock);
    CaptureSink* now = second.get();
    rig.player.setOutput(std::move(second)); // the first capture is destroyed silenced
    EXPECT_EQ(now->songChangeCount(), 1);
    EXPECT_EQ(hex(now->messages().front().bytes), "c005");
    rig.capture = now;
    rig.runTo(rig.clock.now() + 300 * kMs);
    EXPECT_EQ(hex(now->messages().back().bytes), "904040");
    EXPECT_TRUE(rig.notices.empty());
}

// An output still opening is waited for at play; one that could not open makes the play
// fail with its error, nothing sent and no notice.
TEST(Player, PlayReadiesTheOutputFirstAndFailsWithItsError) {
    class Opening final : public MidiSink {
    public:
        Opening(CaptureSink& to, int result) : to_(to), result_(result) {}
        void send(std::span<const std::uint8_t> bytes, Nanos due) override { to_.send(bytes, due); }
        int prepare() override {
            ++prepared;
            return result_;
        }
        int prepared = 0;

    private:
        CaptureSink& to_;
        int result_;
    };
    for (const int result : {kOk, kErrCannotLoadDriver}) {
        Rig rig;
        auto sink = std::make_unique<Opening>(*rig.capture, result);
        Opening* opening = sink.get();
        rig.player.setOutput(std::move(sink));
        const std::size_t before = rig.capture->size();
        EXPECT_EQ(rig.player.play(rig.recorder()), result);
        EXPECT_EQ(opening->prepared, 1);
        rig.runTo(rig.clock.now() + 600 * kMs);
        if (result == kOk) {
            EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
            EXPECT_GT(rig.capture->size(), before);
        } else {
            EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);
            EXPECT_EQ(rig.capture->size(), before);
        }
        EXPECT_TRUE(rig.notices.empty());
    }
}

// A pause silences the output; a change of output right after must not take that silence
// back before the output has sent it (a queued output would drop it, and notes would hang).
TEST(Player, OutputChangeAfterAPauseKeepsThePausesSilence) {
    Rig rig;
    rig.player.play(rig.recorder());
    rig.runTo(rig.clock.now() + 600 * kMs);
    rig.player.pause();
    const int discards = rig.capture->discardCount();
    const std::size_t silenced = rig.capture->size();
    CaptureSink other(rig.clock);
    rig.player.setOutput(std::make_unique<Forward>(other));
    EXPECT_EQ(rig.capture->discardCount(), discards);
    EXPECT_EQ(rig.capture->size(), silenced); // nothing more to silence either
    rig.player.setOutput(std::make_unique<Forward>(*rig.owned));
}

TEST(Player, NoticesForSupersededAndFailedPlays) {
    Rig rig;
    std::vector<int> first, second;
    rig.player.play([&](int c) { first.push_back(c); });
    rig.player.play([&](int c) { second.push_back(c); });
    EXPECT_EQ(first, std::vector<int>{kNoticeSuperseded});
    rig.capture->setFailure(kErrHardware);
    rig.runTo(rig.clock.now() + 10 * kMs);
    EXPECT_EQ(second, std::vector<int>{kNoticeFailure});
    EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);

    Player empty(rig.clock, PlayerOptions{false, 0});
    std::vector<int> third;
    EXPECT_EQ(empty.play([&](int c) { third.push_back(c); }), kErrDeviceNotReady);
    EXPECT_EQ(third, std::vector<int>{kNoticeFailure});
}

bool silences(const std::vector<std::string>& sent) {
    return std::any_of(sent.begin(), sent.end(), [](const std::string& m) {
        return m.size() == 6 && m[0] == 'b' && (m.substr(2) == "7800" || m.substr(2) == "7b00");
    });
}

// An output whose sound server went away: the piece is held where the output stopped playing,
// nothing is silenced (the output keeps what sounds), and when the output plays again the
// piece goes on from there, the channel state sent again first. The listener hears of both.
TEST(Player, AStalledOutputHoldsThePieceWhereItStoppedAndGoesOnFromThere) {
    Rig rig(20 * kMs);
    int told = 0;
    rig.player.setOutputListener([&] { ++told; });
    const Nanos start = rig.clock.now();
    rig.player.play(rig.recorder());
    rig.runTo(start + 600 * kMs);
    const int discards = rig.capture->discardCount();
    const std::size_t before = rig.capture->size();
    rig.capture->setStalledAt(start + 590 * kMs);
    rig.runTo(start + 5000 * kMs);
    EXPECT_TRUE(rig.player.outputStalled());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
    EXPECT_EQ(rig.player.position(), 590'000);
    EXPECT_GT(rig.capture->discardCount(), discards); // what was handed ahead goes again
    EXPECT_EQ(rig.capture->size(), before);           // no silence, nothing while held

    const Nanos back = rig.clock.now();
    rig.capture->setStalledAt(0);
    rig.player.advanceTo(back);
    EXPECT_FALSE(rig.player.outputStalled());
    EXPECT_EQ(told, 2);
    const std::vector<std::string> chaseAt590 = {"c005",   "b00764", "b06500", "b06400",
                                                 "b0060c", "b06500", "b06400", "e00050"};
    EXPECT_EQ(rig.sentSince(before), chaseAt590);
    rig.runTo(back + 390 * kMs); // song time 980 ms, 20 ms ahead of the next note
    const auto all = rig.capture->messages();
    EXPECT_EQ(hex(all.back().bytes), "904040");
    EXPECT_EQ(all.back().due, back + 410 * kMs);
    EXPECT_FALSE(silences(rig.sentSince(before)));
    EXPECT_TRUE(rig.notices.empty());
}

// While the piece waits for its output, pause, seek and play act on the held place; an output
// that gives up stops the piece with notice 8 where it was held.
TEST(Player, WhileTheOutputIsStalledCommandsActOnTheHeldPlace) {
    Rig rig;
    int told = 0;
    rig.player.setOutputListener([&] { ++told; });
    const Nanos start = rig.clock.now();
    rig.player.play(rig.recorder());
    rig.runTo(start + 700 * kMs);
    rig.capture->setStalledAt(start + 700 * kMs);
    rig.runTo(start + 900 * kMs);
    ASSERT_TRUE(rig.player.outputStalled());

    std::size_t mark = rig.capture->size();
    ASSERT_EQ(rig.player.pause(), kOk);
    EXPECT_FALSE(rig.player.outputStalled());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(rig.player.position(), 700'000);
    EXPECT_TRUE(silences(rig.sentSince(mark))); // heard when the output comes back
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeAborted});

    rig.notices.clear();
    ASSERT_EQ(rig.player.play(rig.recorder()), kOk);
    EXPECT_TRUE(rig.player.outputStalled()); // still away: held again at once
    EXPECT_EQ(told, 3);
    ASSERT_EQ(rig.player.seekTo(1'200'000), kOk);
    rig.runTo(rig.clock.now() + 2000 * kMs);
    EXPECT_TRUE(rig.player.outputStalled());
    EXPECT_EQ(rig.player.position(), 1'200'000);

    rig.capture->setFailure(kErrHardware);
    rig.runTo(rig.clock.now() + 10 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeFailure});
    EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);
    EXPECT_FALSE(rig.player.outputStalled());
    EXPECT_EQ(told, 4);
    EXPECT_EQ(rig.player.position(), 1'200'000);
}

// On its own thread, the player looks at its output between events too: a stall in a long
// note is told to the listener without waiting for the next event.
TEST(Player, ItsOwnThreadSeesTheOutputStallWithinALongNote) {
    ManualClock clock(0);
    CaptureSink capture(clock);
    Player player(clock);
    player.setOutput(std::make_unique<Forward>(capture));
    player.load(testSong()); // ch9's note holds from 0 to 2000 ms; the next event is at 500 ms
    std::mutex m;
    std::condition_variable cv;
    int told = 0;
    player.setOutputListener([&] {
        std::lock_guard lock(m);
        ++told;
        cv.notify_all();
    });
    player.play();
    clock.set(200 * kMs);
    capture.setStalledAt(150 * kMs);
    clock.set(400 * kMs); // still before the next event
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return told == 1; }));
    lock.unlock();
    EXPECT_TRUE(player.outputStalled());
    EXPECT_EQ(player.position(), 150'000);
    player.close();
}

// A piece whose channel state changes along the way (500 ms a quarter):
//   0     GM-on sysex; ch0 bank 1, program 5, volume 100, sustain on, note 60 (to 1500);
//         ch1 program 16, bend centre
//   500   ch0 program 6, volume 80; ch1 bend up, note 64 (to 1000)
//   1000  ch0 sustain off; ch1 note 64 off, program 17, pan 32
//   1500  ch0 note 60 off, note 62 on
//   2000  ch0 note 62 off, end
std::shared_ptr<const Song> changingSong() {
    const Bytes track = cat({
        {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0x00, 0xB0, 0x00, 0x01, 0x00, 0xC0, 0x05, 0x00, 0xB0, 0x07, 0x64, 0x00, 0xB0,
         0x40, 0x7F, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xC1, 0x10, 0x00, 0xE1, 0x00, 0x40},
        {0x60, 0xC0, 0x06, 0x00, 0xB0, 0x07, 0x50, 0x00, 0xE1, 0x00, 0x60, 0x00, 0x91, 0x40, 0x40},
        {0x60, 0xB0, 0x40, 0x00, 0x00, 0x81, 0x40, 0x40, 0x00, 0xC1, 0x11, 0x00, 0xB1, 0x0A, 0x20},
        {0x60, 0x80, 0x3C, 0x40, 0x00, 0x90, 0x3E, 0x40},
        {0x60, 0x80, 0x3E, 0x40},
        kEndOfTrack,
    });
    auto song = std::make_shared<Song>();
    EXPECT_EQ(readSong(smf::file(0, 96, {track}), *song), kOk);
    return song;
}

enum class Before { Stopped, Paused, Playing };

struct SeekCase {
    const char* label;
    Before before;
    int playedMs; // how far it played first (Stopped: never played)
    long targetMs;
    int positionMs;                 // reported right after the seek
    std::vector<std::string> chase; // what goes out before the first message from there on
    bool endsAtSeek;                // the seek went to the end while playing
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << c.label;
}

const std::vector<std::string> kChaseAt750 = {"f07e7f0901f7", "b00001", "c006",  "b00750",
                                              "b0407f",       "c110",   "e10060"};
const std::vector<std::string> kChaseAtEnd = {"f07e7f0901f7", "b00001", "c006",   "b00750",
                                              "b04000",       "c111",   "b10a20", "e10060"};

class Seek : public testing::TestWithParam<SeekCase> {};

// After a seek the output gets, in this order: the silencing of what sounded (when it was
// playing), the file's sysex and channel state at the new place, then exactly the file's
// messages from there on, each due at the resume time plus its distance from the new place.
TEST_P(Seek, ChasesTheStateThereAndPlaysOnFromThere) {
    const SeekCase& c = GetParam();
    Rig rig;
    const std::shared_ptr<const Song> piece = changingSong();
    rig.player.load(piece);
    const Song& song = *piece;
    if (c.before != Before::Stopped) {
        rig.player.play(rig.recorder());
        rig.runTo(rig.clock.now() + c.playedMs * kMs);
        if (c.before == Before::Paused)
            rig.player.pause();
    }
    rig.notices.clear();
    const int discards = rig.capture->discardCount();
    std::size_t mark = rig.capture->size();

    ASSERT_EQ(rig.player.seekTo(c.targetMs * 1000), kOk);
    EXPECT_EQ(rig.player.position(), c.positionMs * SongMicros{1000});
    // What a playing piece handed over ahead of its time is taken back; a stopped or paused
    // one has nothing ahead (its pause took it back), and its silence must stand.
    if (c.before == Before::Playing)
        EXPECT_GT(rig.capture->discardCount(), discards);
    else
        EXPECT_EQ(rig.capture->discardCount(), discards);
    if (c.endsAtSeek) {
        EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
        EXPECT_EQ(rig.player.mode(), PlayerMode::Stopped);
        return;
    }
    EXPECT_TRUE(rig.notices.empty()); // a seek does not end the play
    Nanos resumed = rig.clock.now();
    if (c.before == Before::Playing) {
        EXPECT_EQ(rig.player.mode(), PlayerMode::Playing);
        auto silence = kSilenceCh0;
        for (const char* m : {"b14000", "b14200", "b14300", "b17800", "b17900", "b17b00"})
            silence.push_back(m);
        const auto sent = rig.sentSince(mark);
        ASSERT_GE(sent.size(), silence.size());
        EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 12), silence);
        mark += silence.size();
    } else {
        EXPECT_EQ(rig.player.mode(),
                  c.before == Before::Paused ? PlayerMode::Paused : PlayerMode::Stopped);
        EXPECT_EQ(rig.capture->size(), mark); // nothing sounds until play
        rig.clock.advance(100 * kMs);
        resumed = rig.clock.now();
        EXPECT_EQ(rig.player.position(), c.positionMs * SongMicros{1000});
        rig.player.play(rig.recorder());
    }
    const auto chase = rig.sentSince(mark);
    ASSERT_GE(chase.size(), c.chase.size());
    EXPECT_EQ(std::vector<std::string>(chase.begin(), chase.begin() + c.chase.size()), c.chase);
    for (std::size_t i = mark; i < mark + c.chase.size(); ++i)
        EXPECT_EQ(rig.capture->messages()[i].due, resumed);
    mark += c.chase.size();

    rig.runTo(resumed + 3000 * kMs);
    EXPECT_EQ(rig.notices, std::vector<int>{kNoticeSuccessful});
    const SongMicros from = c.positionMs * SongMicros{1000};
    std::vector<std::pair<std::string, Nanos>> expected, got;
    for (const SongEvent& e : song.events)
        if (e.isMessage() && e.time >= from)
            expected.emplace_back(hex(song.data(e)), resumed + (e.time - from) * kNanosPerUs);
    const auto all = rig.capture->messages();
    for (std::size_t i = mark; i < all.size(); ++i)
        got.emplace_back(hex(all[i].bytes), all[i].due);
    EXPECT_EQ(got, expected);
    // Notes begun before the new place are never struck again.
    for (const auto& [bytes, due] : got) {
        for (const SongEvent& e : song.events) {
            if (e.time < from && (song.data(e)[0] & 0xF0) == 0x90) {
                EXPECT_NE(bytes, hex(song.data(e)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Player, Seek,
    testing::Values(
        SeekCase{"StoppedForward", Before::Stopped, 0, 750, 750, kChaseAt750, false},
        SeekCase{"PausedBackward", Before::Paused, 1700, 750, 750, kChaseAt750, false},
        SeekCase{"PausedForward", Before::Paused, 200, 750, 750, kChaseAt750, false},
        SeekCase{"PlayingForward", Before::Playing, 200, 750, 750, kChaseAt750, false},
        SeekCase{"PlayingBackward", Before::Playing, 1700, 750, 750, kChaseAt750, false},
        // Messages at the new place itself are played, not chased.
        SeekCase{"PlayingOntoAnEventTime", Before::Playing, 300, 1000, 1000, kChaseAt750, false},
        SeekCase{"PlayingToZero", Before::Playing, 1200, 0, 0, {}, false},
        SeekCase{"StoppedPastTheEnd", Before::Stopped, 0, 900000000, 2000, kChaseAtEnd, false},
        SeekCase{"PlayingPastTheEnd", Before::Playing, 300, 2001, 2000, {}, true}),
    [](const testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.label); });

TEST(Player, SeekWhileItsOwnThreadPlaysGoesOnFromThere) {
    ManualClock clock(0);
    Player player(clock);
    auto sink = std::make_unique<CaptureSink>(clock);
    CaptureSink* capture = sink.get();
    player.setOutput(std::move(sink));
    player.load(changingSong());
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> codes;
    player.play([&](int c) {
        std::lock_guard lock(m);
        codes.push_back(c);
        cv.notify_all();
    });
    clock.set(300 * kMs);
    ASSERT_EQ(player.seekTo(1500'000), kOk);
    EXPECT_EQ(player.position(), 1500'000);
    EXPECT_EQ(player.mode(), PlayerMode::Playing);
    clock.set(800 * kMs); // song time 2000 ms: the end
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{kNoticeSuccessful});
    lock.unlock();
    player.close();
    const auto sent = capture->messages();
    const auto at = std::find_if(sent.begin(), sent.end(),
                                 [](const CapturedMessage& c) { return hex(c.bytes) == "903e40"; });
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(at->due, 300 * kMs); // the note that starts at the new place starts at the seek
}

TEST(Player, SeekWithoutAPieceIsRefused) {
    ManualClock clock;
    Player player(clock, PlayerOptions{false, 0});
    EXPECT_EQ(player.seekTo(1000), kErrDeviceNotReady);
}

TEST(Player, OwnThreadPlaysToTheEndOnTheClock) {
    ManualClock clock(0);
    Player player(clock);
    auto sink = std::make_unique<CaptureSink>(clock);
    CaptureSink* capture = sink.get();
    player.setOutput(std::move(sink));
    player.load(testSong());
    std::mutex m;
    std::condition_variable cv;
    int code = 0;
    player.play([&](int c) {
        std::lock_guard lock(m);
        code = c;
        cv.notify_all();
    });
    clock.set(2500 * kMs);
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return code != 0; }));
    EXPECT_EQ(code, kNoticeSuccessful);
    lock.unlock();
    player.close();
    EXPECT_EQ(capture->size(), 14u + 12u); // the piece, then the silencing of two channels
}

} // namespace
} // namespace orbelo::seq::test
