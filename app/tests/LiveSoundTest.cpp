// The program on the real built-in synthesizer, through the PulseAudio null sink that
// scripts/services starts: sound comes out while the window says it plays, and stops when it
// says it stopped. Skipped without the services unless ORBELO_SERVICES=1.

#include "SinkRecorder.h"
#include "TestToolkit.h"

#include "controls/TunestakCalls.h"
#include "desktop/DesktopIntegration.h"
#include "desktop/Mpris.h"
#include "startup/Program.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include "orbelo/outputs/Loudness.h"
#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/smf/Writer.h"

#include "jukebox/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

namespace orbelo::app::test {
namespace {

// Runs the event loop until `done` or `ms` have passed (real time: the synthesizer plays in
// real time).
template <typename F> bool runUntil(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

QByteArray chordPiece(int held, int quarters) {
    // A C major chord on a piano held for `held` quarters, in a piece of `quarters` quarters
    // at 120 bpm.
    smf::TrackWriter t;
    t.event(0, {0xC0, 0x00});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(0, {0x90, key, 0x64});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(held * 96, {0x80, key, 0x40});
    const smf::Bytes file = smf::file(0, 96, {t.body(quarters * 96)});
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

TEST(LiveSound, ThePlayedListIsHeardWhileTheWindowSaysItPlays) {
    if (!pulseRuns()) {
        const char* need = std::getenv("ORBELO_SERVICES");
        if (need && std::strcmp(need, "1") == 0)
            FAIL() << "PulseAudio is not running (scripts/services start DIR)";
        GTEST_SKIP() << "PulseAudio is not running";
    }
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    // 2 s each; the first piece falls silent a second and a half before its end, so that
    // what sounds after the stop can only come from the second.
    const QString a = write(QStringLiteral("a.mid"), chordPiece(1, 4));
    const QString b = write(QStringLiteral("b.mid"), chordPiece(4, 4));

    out::DeviceOptions options;
    options.jackPorts = false;
    options.alsaPorts = false;
    options.synth.drivers = {"pulseaudio"};
    std::unique_ptr<out::SystemDevices> devices = out::SystemDevices::create(options);
    seq::MonotonicClock clock;
    TestToolkit ui;
    ProgramEnvironment env;
    env.toolkit = &ui;
    env.devices = devices.get();
    env.clock = &clock;
    env.configFolder = dir.filePath(QStringLiteral("config"));
    env.endProcess = [] {};
    auto program = std::make_unique<Program>(env);
    program->StartUp({}, false);
    OBMain& w = program->obMain();
    ASSERT_EQ(program->jukebox().Stak().AddFile(a, 0, 0, 0), 0);
    ASSERT_EQ(program->jukebox().Stak().AddFile(b, 0, 0, 0), 0);
    ASSERT_EQ(program->jukebox().Stak().ResetPlayMode(), 0); // as the list editor's OK does
    ui.fileAnswers.push_back(Chosen(dir.filePath(QStringLiteral("live.obx"))));
    w.FileSave_Click();
    QString list = dir.filePath(QStringLiteral("live.obx"));
    w.FileLoadFunc(list);
    ASSERT_EQ(program->jukebox().EntryCount, 2);
    ASSERT_EQ(program->jukebox().SongLength, 2000) << ui.texts().join(u'|').toStdString();

    SinkRecorder rec(dir.filePath(QStringLiteral("out.raw")).toStdString());
    ASSERT_TRUE(rec.started());
    ASSERT_TRUE(runUntil([&] { return rec.bytes() > 4800; }, 10000)) << "parec records nothing";

    const qint64 playFrom = rec.bytes();
    w.MMControl1->click(TransportBar::Play);
    ASSERT_EQ(program->jukebox().Playing, 1);
    // The first piece ends and the second plays by itself.
    ASSERT_TRUE(runUntil([&] { return program->jukebox().PlayIndex == 1; }, 8000));
    EXPECT_EQ(program->jukebox().Playing, 1);
    runUntil([] { return false; }, 500);
    const qint64 stopAt = rec.bytes();
    w.MMControl1->click(TransportBar::Stop);
    EXPECT_EQ(program->jukebox().Playing, 0);
    runUntil([] { return false; }, 2500);
    const qint64 end = rec.bytes();
    rec.end();

    EXPECT_GT(rec.peak(playFrom, stopAt), 1000) << "no sound while playing";
    // After the stop the sound falls away: the last second recorded is far below the level
    // of the playing piece. (The synthesizer's output decays over about three seconds after
    // a stop instead of being cut at once; that belongs to the sequencer's stop and is
    // reported there, so this checks the fall, not silence.)
    const qint64 quiet = end - 48000 * 4;
    ASSERT_GT(quiet, stopAt);
    std::string envelope;
    for (qint64 at = stopAt - 48000; at + 12000 <= end; at += 12000)
        envelope += std::to_string(rec.peak(at, at + 12000)) + " ";
    const int playing = rec.peak(playFrom, stopAt);
    EXPECT_LT(rec.peak(quiet, end) * 10, playing)
        << "sound after the stop; peaks per 1/16 s from 1/4 s before it: " << envelope;
    EXPECT_TRUE(ui.messages.isEmpty());
    program.reset();
}

// Organ chords held `quarters` quarters at 120 bpm, at channel volume `volume` (64: 12 dB
// below 127).
QByteArray organPiece(std::uint8_t volume, int quarters) {
    smf::TrackWriter t;
    t.event(0, {0xB0, 7, volume});
    t.event(0, {0xC0, 19});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(0, {0x90, key, 0x64});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(quarters * 96, {0x80, key, 0x40});
    const smf::Bytes file = smf::file(0, 96, {t.body()});
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

// Integrated loudness of the recording between two byte offsets.
double recordedLufs(const SinkRecorder& rec, qint64 from, qint64 to) {
    const std::vector<std::int16_t> s = rec.samples(from, to);
    out::LoudnessMeter meter(SinkRecorder::kRate, 2);
    meter.add(s.data(), s.size() / 2);
    return meter.integrated();
}

// Level matching on two pieces 12 dB apart: played one after the other, the null sink hears
// them within 1 LU of each other.
TEST(LiveSound, MatchedPiecesArePlayedAtOneLoudness) {
    if (!pulseRuns()) {
        const char* need = std::getenv("ORBELO_SERVICES");
        if (need && std::strcmp(need, "1") == 0)
            FAIL() << "PulseAudio is not running (scripts/services start DIR)";
        GTEST_SKIP() << "PulseAudio is not running";
    }
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const QString loud = write(QStringLiteral("loud.mid"), organPiece(127, 8));
    const QString quiet = write(QStringLiteral("quiet.mid"), organPiece(64, 8));
    write(QStringLiteral("config/orbelo32.conf"), "match-loudness=1\n");

    out::DeviceOptions options;
    options.jackPorts = false;
    options.alsaPorts = false;
    options.synth.drivers = {"pulseaudio"};
    std::unique_ptr<out::SystemDevices> devices = out::SystemDevices::create(options);
    seq::MonotonicClock clock;
    TestToolkit ui;
    ProgramEnvironment env;
    env.toolkit = &ui;
    env.devices = devices.get();
    env.clock = &clock;
    env.configFolder = dir.filePath(QStringLiteral("config"));
    env.stateFolder = dir.filePath(QStringLiteral("state"));
    env.cacheFolder = dir.filePath(QStringLiteral("cache"));
    env.settings = Settings(env.configFolder).readConf();
    env.setSynthGain = [&devices](double gain) { devices->setSynthGain(gain); };
    env.endProcess = [] {};
    auto program = std::make_unique<Program>(env);
    program->StartUp({}, false);
    Jukebox& j = program->jukebox();
    ASSERT_TRUE(j.matchLoudness());
    OBMain& w = program->obMain();
    ASSERT_EQ(j.Stak().AddFile(loud, 0, 0, 0), 0);
    ASSERT_EQ(j.Stak().AddFile(quiet, 0, 0, 0), 0);
    ASSERT_EQ(j.Stak().ResetPlayMode(), 0);
    ui.fileAnswers.push_back(Chosen(dir.filePath(QStringLiteral("two.obx"))));
    w.FileSave_Click();
    QString list = dir.filePath(QStringLiteral("two.obx"));
    w.FileLoadFunc(list);
    ASSERT_EQ(j.EntryCount, 2);
    ASSERT_TRUE(runUntil([&] { return j.levels().pending() == 0; }, 120000));
    runUntil([] { return false; }, 100);
    const std::optional<PieceLevel> a = j.levels().known(loud);
    const std::optional<PieceLevel> b = j.levels().known(quiet);
    ASSERT_TRUE(a && b);
    std::cout << "measured: " << a->lufs << " and " << b->lufs << " LUFS at gain "
              << LevelMatch::kMeasureGain << std::endl;
    EXPECT_NEAR(a->lufs - b->lufs, 12, 1);

    SinkRecorder rec(dir.filePath(QStringLiteral("out.raw")).toStdString());
    ASSERT_TRUE(rec.started());
    ASSERT_TRUE(runUntil([&] { return rec.bytes() > 4800; }, 10000)) << "parec records nothing";
    const qint64 first = rec.bytes();
    w.MMControl1->click(TransportBar::Play);
    ASSERT_TRUE(runUntil([&] { return j.PlayIndex == 1; }, 10000));
    const qint64 second = rec.bytes();
    ASSERT_TRUE(runUntil([&] { return j.PlayIndex != 1 || j.Playing == 0; }, 10000));
    runUntil([] { return false; }, 300);
    const qint64 end = rec.bytes();
    w.MMControl1->click(TransportBar::Stop);
    rec.end();
    const double heardA = recordedLufs(rec, first, second);
    const double heardB = recordedLufs(rec, second, end);
    std::cout << "heard: " << heardA << " and " << heardB << " LUFS" << std::endl;
    ASSERT_TRUE(std::isfinite(heardA) && std::isfinite(heardB));
    EXPECT_NEAR(heardA, heardB, 1.0);
    // The list played to its end, and nothing else was said.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("最後まで演奏しました。")});
    program.reset();
}

// An environment variable set for the life of the object, then put back.
class EnvSet {
public:
    EnvSet(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvSet() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The program on a PulseAudio server of the test's own, which the test ends and starts again
// as a desktop restarts its sound server; the built-in synthesizer gives up after `wait` s.
class OwnServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pulseRuns()) {
            const char* need = std::getenv("ORBELO_SERVICES");
            if (need && std::strcmp(need, "1") == 0)
                FAIL() << "PulseAudio is not running (scripts/services start DIR)";
            GTEST_SKIP() << "PulseAudio is not running";
        }
        server_.emplace();
        ASSERT_TRUE(server_->start());
        pulse_.emplace("PULSE_SERVER", server_->address());
    }
    void TearDown() override {
        desktop_.reset();
        program_.reset();
        devices_.reset();
    }
    void start(double wait) {
        out::DeviceOptions options;
        options.jackPorts = false;
        options.alsaPorts = false;
        options.synth.drivers = {"pulseaudio"};
        options.synth.serverWaitSeconds = wait;
        options.openSynthInBackground = true; // as the program opens it
        devices_ = out::SystemDevices::create(options);
        ProgramEnvironment env;
        env.toolkit = &ui_;
        env.devices = devices_.get();
        env.clock = &clock_;
        env.configFolder = dir_.filePath(QStringLiteral("config"));
        env.stateFolder = dir_.filePath(QStringLiteral("state"));
        env.endProcess = [] {};
        program_ = std::make_unique<Program>(env);
        program_->StartUp({}, false);
        desktop_ = std::make_unique<DesktopIntegration>(program_->jukebox(), false);
        // An organ chord held for 16 s.
        QFile f(dir_.filePath(QStringLiteral("organ.mid")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(organPiece(100, 32));
        f.close();
        ASSERT_TRUE(jukebox().playNewList({f.fileName()}));
        ASSERT_TRUE(runUntil([&] { return jukebox().position() > 1000; }, 10000));
    }
    Jukebox& jukebox() { return program_->jukebox(); }
    QString status() { return desktop_->player().playbackStatus(); }

    QTemporaryDir dir_;
    std::optional<testsupport::OwnPulseServer> server_;
    std::optional<EnvSet> pulse_;
    std::unique_ptr<out::SystemDevices> devices_;
    seq::MonotonicClock clock_;
    TestToolkit ui_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<DesktopIntegration> desktop_;
};

// Killed while a piece plays and started again: the program shows that it waits (paused for
// the desktop, the title's tooltip), the position stands, and once the server is back the
// piece goes on from there and is heard again, without a message.
TEST_F(OwnServer, APieceWaitsForARestartedSoundServerAndGoesOnFromThere) {
    start(30);
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    server_->kill();
    ASSERT_TRUE(runUntil([&] { return jukebox().waitingForSound(); }, 5000));
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    EXPECT_EQ(program_->obMain().Label1->toolTip(),
              QStringLiteral("サウンドサーバーを待っています"));
    const qint64 held = jukebox().position();
    runUntil([] { return false; }, 1500);
    EXPECT_EQ(jukebox().position(), held);
    EXPECT_EQ(jukebox().transport(), Transport::Playing);

    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(runUntil([&] { return !jukebox().waitingForSound(); }, 5000));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    SinkRecorder rec(dir_.filePath(QStringLiteral("after.raw")).toStdString());
    ASSERT_TRUE(rec.started());
    ASSERT_TRUE(runUntil([&] { return rec.bytes() > SinkRecorder::kRate * 4; }, 10000))
        << "parec records nothing";
    rec.end();
    EXPECT_GT(jukebox().position(), held);
    EXPECT_GT(rec.peak(0), 1000) << "nothing heard after the server came back";
    EXPECT_TRUE(ui_.messages.isEmpty());
}

// A server that stays away: once the synthesizer gives up, the piece stops where it was, with
// the message of a sound server that does not answer, once.
TEST_F(OwnServer, ASoundServerThatStaysAwayStopsThePieceWithOneMessage) {
    start(1);
    server_->kill();
    ASSERT_TRUE(runUntil([&] { return jukebox().transport() == Transport::Loaded; }, 10000));
    EXPECT_FALSE(jukebox().waitingForSound());
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_GT(jukebox().position(), 1000);
    runUntil([] { return false; }, 1000);
    ASSERT_EQ(ui_.texts().size(), 1);
    EXPECT_TRUE(ui_.texts()[0].startsWith(
        QStringLiteral("サウンドサーバーが応答しません (PulseAudio を試しました)")))
        << ui_.texts()[0].toStdString();
}

} // namespace
} // namespace orbelo::app::test
