// The jukebox without a window: its transport as a state machine (state x command -> state,
// the sequencer commands sent, the signals), the end of a piece and of the list, a piece that
// cannot be opened, the port, seeking and the tempo. Windows only show what is tested here.

#include "AppFixture.h"

#include "jukebox/Jukebox.h"

#include "orbelo/sequencer/Errors.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

// The jukebox alone, on the test's devices and clock, with two play table controls of its own.
class JukeboxAlone : public AppFixture {
protected:
    void TearDown() override {
        model_.reset();
        AppFixture::TearDown();
    }
    // Three pieces of 1, 2 and 3 s in a list (mode: the play mode word), read at start.
    void startOnList(qint16 mode = 1) {
        std::vector<Entry> entries;
        for (int i = 0; i < 3; ++i)
            entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 1000 * (i + 1)),
                               QStringLiteral("曲 %1").arg(i), 0, 0});
        startModel(writeList(QStringLiteral("list.obx"), entries, mode));
    }
    void startModel(const QString& commandLine = {}) {
        QString error;
        stak_.reset(
            factory_.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
        scratch_.reset(
            factory_.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
        ASSERT_TRUE(stak_ && scratch_) << error.toStdString();
        JukeboxEnvironment env;
        env.toolkit = &ui_;
        env.devices = devices_.get();
        env.clock = &clock_;
        env.frontOptions.player = seq::PlayerOptions{false, 0};
        env.configFolder = path(QStringLiteral("config"));
        env.endProcess = [this] { ++ends_; };
        model_ = std::make_unique<Jukebox>(env, stak_.get(), scratch_.get());
        model_->setCommandLog(&commands_);
        model_->StartUp(commandLine);
        model_->movedFiles().waitForSearch();
        QCoreApplication::sendPostedEvents(&model_->movedFiles(), QEvent::MetaCall);
        commands_.clear();
    }
    Jukebox* searchingJukebox() override { return model_.get(); }
    Jukebox& m() { return *model_; }
    // The clock on by `ms`, in timer ticks; the sequencer plays, its notices arrive.
    void run(int ms) {
        for (int left = ms; left > 0; left -= 500) {
            clock_.advance(std::min(left, 500) * seq::kNanosPerMs);
            m().front().advanceTo(clock_.now());
            settle();
            if (m().Playing == 1)
                m().timerTick();
        }
    }
    QString buttons() {
        QString s;
        for (bool on : m().enabledControls().buttons)
            s += on ? u'1' : u'0';
        return s;
    }

    orbelo::component::ControlFactory factory_;
    std::unique_ptr<orbelo::component::Control> stak_;
    std::unique_ptr<orbelo::component::Control> scratch_;
    std::unique_ptr<Jukebox> model_;
};

const QStringList kLoadFirst{QStringLiteral("close Orbelo"),
                             QStringLiteral("Open %1/p0.mid type Sequencer alias Orbelo"),
                             QStringLiteral("set Orbelo time format milliseconds"),
                             QStringLiteral("status Orbelo Length"),
                             QStringLiteral("set Orbelo port Mapper notify"),
                             QStringLiteral("status Orbelo tempo"),
                             QStringLiteral("set Orbelo tempo 120")};
const QStringList kPlay{QStringLiteral("play Orbelo notify"), QStringLiteral("status Orbelo tempo"),
                        QStringLiteral("set Orbelo tempo 120")};
const QStringList kPause{QStringLiteral("Pause Orbelo notify")};
const QStringList kStop{QStringLiteral("Stop Orbelo"),
                        QStringLiteral("Seek Orbelo to Start"),
                        QStringLiteral("set Orbelo time format milliseconds"),
                        QStringLiteral("status Orbelo Length"),
                        QStringLiteral("status Orbelo tempo"),
                        QStringLiteral("set Orbelo tempo 120")};
QStringList loadOf(int piece) {
    QStringList l = kLoadFirst;
    l[1] = QStringLiteral("Open %1/p") + QString::number(piece) +
           QStringLiteral(".mid type Sequencer alias Orbelo");
    return l;
}

// ---- the transport, state by state -------------------------------------------------------------

enum class Command { Play, Pause, Stop, Step, Back };

struct Transition {
    const char* name;
    Transport from;
    Command command;
    Transport to;
    std::function<QStringList()> sent; // the commands, in order ("%1": the test's folder)
    qint16 playIndex;
    const char* message; // the one message box, or none
};

void PrintTo(const Transition& t, std::ostream* os) {
    *os << t.name;
}

class TransportTable : public JukeboxAlone, public ::testing::WithParamInterface<Transition> {
protected:
    // Loaded at the second entry, then into the state asked for.
    void reach(Transport t) {
        startOnList();
        m().step();
        if (t == Transport::Playing || t == Transport::Paused)
            m().play();
        if (t == Transport::Paused)
            m().pause();
        ASSERT_EQ(m().transport(), t);
        commands_.clear();
        ui_.clear();
    }
};

TEST_P(TransportTable, GoesToItsStateWithItsCommands) {
    const Transition& t = GetParam();
    reach(t.from);
    QSignalSpy changed(&m(), &Jukebox::transportChanged);
    switch (t.command) {
    case Command::Play:
        m().play();
        break;
    case Command::Pause:
        m().pause();
        break;
    case Command::Stop:
        m().stop();
        break;
    case Command::Step:
        m().step();
        break;
    case Command::Back:
        m().back();
        break;
    }
    EXPECT_EQ(m().transport(), t.to);
    QStringList sent = t.sent();
    for (QString& c : sent)
        c = c.arg(dir_.path());
    EXPECT_EQ(commands_, sent);
    EXPECT_EQ(m().PlayIndex, t.playIndex);
    EXPECT_EQ(ui_.texts(), t.message ? QStringList{QString::fromUtf8(t.message)} : QStringList());
    EXPECT_EQ(changed.isEmpty(), commands_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransportTable,
    ::testing::Values(Transition{"LoadedPlay", Transport::Loaded, Command::Play, Transport::Playing,
                                 [] { return kPlay; }, 1, nullptr},
                      Transition{"LoadedPauseDoesNothing", Transport::Loaded, Command::Pause,
                                 Transport::Loaded, [] { return QStringList(); }, 1, nullptr},
                      Transition{"LoadedStop", Transport::Loaded, Command::Stop, Transport::Loaded,
                                 [] { return kStop; }, 1, nullptr},
                      Transition{"LoadedStep", Transport::Loaded, Command::Step, Transport::Loaded,
                                 [] { return kStop + loadOf(2); }, 2, nullptr},
                      Transition{"LoadedBack", Transport::Loaded, Command::Back, Transport::Loaded,
                                 [] { return kStop + loadOf(0); }, 0, nullptr},
                      Transition{"PlayingPause", Transport::Playing, Command::Pause,
                                 Transport::Paused, [] { return kPause; }, 1, nullptr},
                      Transition{"PlayingStop", Transport::Playing, Command::Stop,
                                 Transport::Loaded, [] { return kStop; }, 1, nullptr},
                      Transition{"PlayingStepPlaysOn", Transport::Playing, Command::Step,
                                 Transport::Playing, [] { return kStop + loadOf(2) + kPlay; }, 2,
                                 nullptr},
                      Transition{"PlayingBackPlaysOn", Transport::Playing, Command::Back,
                                 Transport::Playing, [] { return kStop + loadOf(0) + kPlay; }, 0,
                                 nullptr},
                      Transition{"PausedPlayGoesOn", Transport::Paused, Command::Play,
                                 Transport::Playing, [] { return kPlay; }, 1, nullptr},
                      Transition{"PausedStop", Transport::Paused, Command::Stop, Transport::Loaded,
                                 [] { return kStop; }, 1, nullptr},
                      Transition{"PausedStepOnlyLoads", Transport::Paused, Command::Step,
                                 Transport::Loaded, [] { return kStop + loadOf(2); }, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JukeboxAlone, WhatIsEnabledFollowsTheState) {
    startModel();
    EXPECT_EQ(m().transport(), Transport::Nothing);
    EXPECT_EQ(buttons(), QStringLiteral("0000000"));
    EXPECT_TRUE(m().enabledControls().fileCommands);
    EXPECT_FALSE(m().enabledControls().editList);
    model_.reset();
    startOnList();
    const struct {
        Transport state;
        const char* buttons;
        bool fileCommands;
    } rows[] = {{Transport::Loaded, "1110110", true},
                {Transport::Playing, "1101111", false},
                {Transport::Paused, "1110111", false}};
    m().play();
    m().pause();
    m().stop();
    for (const auto& row : rows) {
        if (row.state == Transport::Playing)
            m().play();
        if (row.state == Transport::Paused)
            m().pause();
        ASSERT_EQ(m().transport(), row.state);
        EXPECT_EQ(buttons(), QString::fromLatin1(row.buttons));
        EXPECT_EQ(m().enabledControls().fileCommands, row.fileCommands);
        EXPECT_EQ(m().enabledControls().editList, row.fileCommands);
    }
}

// ---- the end of a piece, of the list ---------------------------------------------------------

TEST_F(JukeboxAlone, APieceThatEndsGivesWayToTheNextAndTheListEndsStopped) {
    startOnList();
    QSignalSpy titles(&m(), &Jukebox::titleChanged);
    m().play();
    run(1500);
    EXPECT_EQ(m().PlayIndex, 1);
    EXPECT_EQ(m().transport(), Transport::Playing);
    EXPECT_EQ(m().titleText(), QStringLiteral("p1.mid"));
    EXPECT_FALSE(titles.isEmpty());
    run(6000);
    // No repeat: stopped, the order restarted at its first entry, one message.
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_EQ(m().PlayIndex, 0);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("最後まで演奏しました。")});
}

TEST_F(JukeboxAlone, WithRepeatTheListGoesRound) {
    startOnList(1 + 8);
    m().play();
    run(6500); // 1 + 2 + 3 s, and into the first piece again
    EXPECT_EQ(m().transport(), Transport::Playing);
    EXPECT_EQ(m().PlayIndex, 0);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

TEST_F(JukeboxAlone, APieceThatCannotBeOpenedIsPassedOver) {
    startOnList();
    QFile::remove(path(QStringLiteral("p1.mid")));
    m().step();
    EXPECT_EQ(m().openFailure(), QStringLiteral("見つかりません"));
    EXPECT_TRUE(m().titleText().startsWith(QStringLiteral("× ")));
    EXPECT_EQ(m().transport(), Transport::Loaded);
    m().play();
    EXPECT_EQ(m().PlayIndex, 2);
    EXPECT_EQ(m().transport(), Transport::Playing);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

// ---- the sound output ------------------------------------------------------------------------

// What the built-in synthesizer says when no sound server answers it.
seq::DeviceTrouble noServer(int code, std::vector<std::string> tried) {
    std::string list;
    for (const std::string& t : tried)
        list += (list.empty() ? "" : ", ") + t;
    return {code, "no sound server answers (tried " + list + ")", std::move(tried)};
}

QString noServerText(const QString& tried) {
    return QStringLiteral("サウンドサーバーが応答しません (%1 を試しました)。\n"
                          "サウンドサーバー (PulseAudio、PipeWire または JACK) を起動するか、"
                          "「ﾃﾞﾊﾞｲｽ」メニューで MIDI ポートを選んでください。")
        .arg(tried);
}

// No sound server: Play says so, once, and the piece stays stopped; Next and Back only move
// through the list (nothing played, the list has not ended). With a server there, the next
// Play opens the output anew and plays.
TEST_F(JukeboxAlone, WithoutASoundServerPlayStaysStoppedAndSaysSoOnce) {
    devices_->setNotReady(0, seq::kErrCannotOpenDevice,
                          noServer(seq::kErrCannotOpenDevice, {"PulseAudio", "JACK", "ALSA"}));
    startOnList();
    m().play();
    settle();
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_EQ(m().Playing, 0);
    EXPECT_EQ(buttons(), QStringLiteral("1110110"));
    EXPECT_EQ(ui_.texts(), QStringList{noServerText(QStringLiteral("PulseAudio, JACK, ALSA"))});
    ui_.clear();
    m().step();
    run(3000);
    EXPECT_EQ(m().PlayIndex, 1);
    m().back();
    run(3000);
    EXPECT_EQ(m().PlayIndex, 0);
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_TRUE(ui_.texts().isEmpty());
    EXPECT_EQ(devices_->noteOns(0), 0);

    devices_->setNotReady(0, 0);
    const int opens = devices_->opens(0);
    m().play();
    EXPECT_EQ(devices_->opens(0), opens + 1);
    EXPECT_EQ(m().transport(), Transport::Playing);
    run(500);
    EXPECT_GT(devices_->noteOns(0), 0);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

// A synthesizer that cannot get ready for another reason (its SoundFont) is named as the
// sequencer names it, with the output's own words under it.
TEST_F(JukeboxAlone, APlayThatCannotSoundForAnotherReasonSaysWhy) {
    devices_->setNotReady(0, seq::kErrCannotLoadDriver,
                          {seq::kErrCannotLoadDriver, "SoundFont /x.sf2 cannot be read", {}});
    startOnList();
    m().play();
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_EQ(ui_.texts(),
              QStringList{QStringLiteral("ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。\n"
                                         "SoundFont /x.sf2 cannot be read")});
}

// The sound server goes away under a playing piece: the jukebox shows that it waits (the
// title's tooltip), the place stands, nothing is said. Pause, Play and Next act as on a
// playing piece; when the server is back the piece goes on from where it was held.
TEST_F(JukeboxAlone, ASoundServerThatGoesAwayIsWaitedForAndThePieceGoesOnFromThere) {
    startOnList();
    m().step(); // p1, 2 s
    QSignalSpy waits(&m(), &Jukebox::soundWaitChanged);
    m().play();
    run(500);
    devices_->setStalled(0, clock_.now());
    run(1500);
    ASSERT_TRUE(m().waitingForSound());
    EXPECT_EQ(waits.size(), 1);
    EXPECT_EQ(m().transport(), Transport::Playing);
    EXPECT_EQ(buttons(), QStringLiteral("1101111"));
    EXPECT_EQ(m().titleTip(), QStringLiteral("サウンドサーバーを待っています"));
    EXPECT_EQ(m().position(), 500);
    EXPECT_EQ(m().timeText(), QStringLiteral("00 : 01")); // 1.5 s left, as when it went

    m().pause();
    EXPECT_FALSE(m().waitingForSound());
    EXPECT_EQ(m().titleTip(), QStringLiteral("p1.mid"));
    m().play(); // still away: waits again at once
    EXPECT_TRUE(m().waitingForSound());
    m().step(); // the next piece waits as well
    settle();
    EXPECT_EQ(m().PlayIndex, 2);
    EXPECT_EQ(m().Playing, 1);
    EXPECT_TRUE(m().waitingForSound());
    m().back();
    settle();
    EXPECT_EQ(m().PlayIndex, 1);
    EXPECT_TRUE(m().waitingForSound());
    run(3000);
    EXPECT_EQ(m().position(), 0);

    devices_->setStalled(0, 0);
    m().front().advanceTo(clock_.now());
    settle();
    EXPECT_FALSE(m().waitingForSound());
    EXPECT_EQ(m().titleTip(), QStringLiteral("p1.mid"));
    run(500);
    EXPECT_EQ(m().position(), 500);
    run(2000); // p1 ends, p2 plays
    EXPECT_EQ(m().PlayIndex, 2);
    EXPECT_EQ(m().transport(), Transport::Playing);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

// A server that stays away: the output gives up, the piece stops where it was held with the
// message of a server that does not answer, once. The next Play, with the server back, opens
// the output anew and goes on from there.
TEST_F(JukeboxAlone, ASoundServerThatStaysAwayStopsThePieceWithOneMessage) {
    startOnList();
    m().step();
    m().play();
    run(1000);
    devices_->setStalled(0, clock_.now());
    run(500);
    ASSERT_TRUE(m().waitingForSound());
    devices_->setFailed(0, seq::kErrHardware, noServer(seq::kErrHardware, {"PulseAudio"}));
    run(500);
    EXPECT_FALSE(m().waitingForSound());
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_EQ(m().Playing, 0);
    EXPECT_EQ(m().position(), 1000);
    EXPECT_EQ(ui_.texts(), QStringList{noServerText(QStringLiteral("PulseAudio"))});
    run(3000);
    EXPECT_EQ(ui_.texts().size(), 1);

    ui_.clear();
    devices_->setStalled(0, 0);
    const int opens = devices_->opens(0);
    m().play();
    EXPECT_EQ(devices_->opens(0), opens + 1);
    EXPECT_EQ(m().transport(), Transport::Playing);
    run(500);
    EXPECT_EQ(m().position(), 1500);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

// ---- the port, seeking, the tempo --------------------------------------------------------------

TEST_F(JukeboxAlone, AnotherPortWhilePlayingPausesAndPlaysOnAndWhileStoppedOnlyChanges) {
    startOnList();
    QSignalSpy modes(&m(), &Jukebox::modesChanged);
    m().chooseDevice(2);
    EXPECT_EQ(m().MidiPort, 1);
    EXPECT_EQ(commands_, QStringList{QStringLiteral("set Orbelo port  1 notify")});
    EXPECT_FALSE(modes.isEmpty());
    m().play();
    commands_.clear();
    m().chooseDevice(0);
    EXPECT_EQ(commands_,
              kPause + QStringList{QStringLiteral("set Orbelo port Mapper notify")} + kPlay);
    EXPECT_EQ(m().transport(), Transport::Playing);
    commands_.clear();
    m().chooseDevice(0); // the port in use: nothing
    EXPECT_TRUE(commands_.isEmpty());
    m().pause();
    commands_.clear();
    m().chooseDevice(1);
    EXPECT_EQ(commands_, QStringList{QStringLiteral("set Orbelo port  0 notify")});
    EXPECT_EQ(m().transport(), Transport::Paused);
}

// Ports that come and go, announced by the device list on its own thread: the jukebox follows
// on its own. Devices: 0 the synthesizer, 1 and 2 ports.
struct PortChange {
    const char* name;
    Transport from;
    int item;   // the Device menu's item chosen (0: Mapper)
    int mapper; // the device "Mapper" stands for before the change
    int device; // the device that goes (or comes, when `comes`)
    bool comes;
    Transport to;
    qint16 midiPort; // after the change
    std::function<QStringList()> sent;
    bool message; // the program says it changed to the synthesizer
};

void PrintTo(const PortChange& c, std::ostream* os) {
    *os << c.name;
}

const QStringList kToSynth{QStringLiteral("set Orbelo port  0 notify")};
const QStringList kToMapper{QStringLiteral("set Orbelo port Mapper notify")};

class PortChanges : public JukeboxAlone, public ::testing::WithParamInterface<PortChange> {};

TEST_P(PortChanges, TheMenuFollowsAndTheGoneInUsePortGivesWayToTheSynthesizer) {
    const PortChange& c = GetParam();
    devices_ = std::make_unique<CaptureDevices>(clock_, 3);
    if (c.comes)
        devices_->setPresent(c.device, false);
    devices_->setMapper(c.mapper);
    startOnList();
    ASSERT_TRUE(devices_->watched());
    m().chooseDevice(c.item);
    if (c.from == Transport::Playing || c.from == Transport::Paused)
        m().play();
    if (c.from == Transport::Paused)
        m().pause();
    run(500);
    ASSERT_EQ(m().transport(), c.from);
    commands_.clear();
    ui_.clear();
    QSignalSpy devicesChanged(&m(), &Jukebox::devicesChanged);

    devices_->setPresent(c.device, c.comes);
    if (!c.comes && c.device == c.mapper)
        devices_->setMapper(0);
    devices_->announce();
    EXPECT_TRUE(devicesChanged.isEmpty()) << "followed on the list's thread";
    settle();

    EXPECT_EQ(devicesChanged.size(), 1);
    EXPECT_EQ(m().DeviceCount, 3);
    EXPECT_EQ(m().devicePresent(c.device), c.comes);
    EXPECT_EQ(m().transport(), c.to);
    EXPECT_EQ(m().MidiPort, c.midiPort);
    // (The stop's own notice asks for the mode when it arrives.)
    commands_.removeAll(QStringLiteral("status Orbelo mode"));
    EXPECT_EQ(commands_, c.sent());
    const QStringList said =
        c.message
            ? QStringList{QStringLiteral("MIDI ポート Capture %1 "
                                         "がなくなったため、内蔵シンセサイザーに切り替えました")
                              .arg(c.device)}
            : QStringList{};
    EXPECT_EQ(ui_.texts(), said);
    // Played on, the piece goes to the device now chosen.
    const int before = devices_->noteOns(c.midiPort == -1 ? 0 : c.midiPort);
    if (m().transport() != Transport::Playing)
        m().play();
    run(1000);
    EXPECT_GT(devices_->noteOns(c.midiPort == -1 ? 0 : c.midiPort), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortChanges,
    ::testing::Values(PortChange{"InUseWhilePlaying", Transport::Playing, 2, 0, 1, false,
                                 Transport::Loaded, 0, [] { return kStop + kToSynth; }, true},
                      PortChange{"InUseWhilePaused", Transport::Paused, 2, 0, 1, false,
                                 Transport::Loaded, 0, [] { return kStop + kToSynth; }, true},
                      PortChange{"InUseWhileStopped", Transport::Loaded, 2, 0, 1, false,
                                 Transport::Loaded, 0, [] { return kToSynth; }, true},
                      // "Mapper" stays chosen: without its port it stands for the synthesizer.
                      PortChange{"MappersPortWhilePlaying", Transport::Playing, 0, 1, 1, false,
                                 Transport::Loaded, -1, [] { return kStop + kToMapper; }, true},
                      PortChange{"AnotherPortWhilePlaying", Transport::Playing, 2, 0, 2, false,
                                 Transport::Playing, 1, [] { return QStringList{}; }, false},
                      PortChange{"ThePortOfMapperWhenOnTheSynthesizer", Transport::Playing, 1, 1, 1,
                                 false, Transport::Playing, 0, [] { return QStringList{}; }, false},
                      PortChange{"APortComesWhilePlaying", Transport::Playing, 2, 0, 2, true,
                                 Transport::Playing, 1, [] { return QStringList{}; }, false}),
    [](const ::testing::TestParamInfo<PortChange>& info) { return info.param.name; });

TEST_F(JukeboxAlone, APortThatGoesWhileAQuestionIsOpenIsFollowedAfterIt) {
    devices_ = std::make_unique<CaptureDevices>(clock_, 3);
    startOnList();
    m().chooseDevice(2);
    m().play();
    run(500);
    ui_.clear();
    // The port goes while the user reads a question: nothing changes under it.
    ui_.duringQuestion = [this] {
        devices_->setPresent(1, false);
        devices_->announce();
        settle();
        EXPECT_EQ(m().transport(), Transport::Playing);
        EXPECT_EQ(ui_.messages.size(), 1);
    };
    ui_.MsgBox(nullptr, QStringLiteral("a question"), MsgButtons::OK, MsgIcon::None, {});
    EXPECT_EQ(m().transport(), Transport::Playing);
    // Once it is answered, the program follows: one message, the synthesizer takes over.
    settle();
    EXPECT_EQ(m().transport(), Transport::Loaded);
    EXPECT_EQ(m().MidiPort, 0);
    ASSERT_EQ(ui_.messages.size(), 2);
    EXPECT_TRUE(ui_.messages[1].text.startsWith(QStringLiteral("MIDI ポート Capture 1")));
}

TEST_F(JukeboxAlone, SeekingMovesThePositionAndTheTimeAtOnce) {
    startOnList();
    m().step(); // the 2 s piece
    m().setRemainingTime(false);
    QSignalSpy seeked(&m(), &Jukebox::seeked);
    ASSERT_TRUE(m().canSeek());
    EXPECT_TRUE(m().seekTo(1500));
    EXPECT_EQ(commands_.last(), QStringLiteral("seek Orbelo to 1500"));
    EXPECT_EQ(seeked.size(), 1);
    EXPECT_EQ(m().timeText(), QStringLiteral("00 : 01"));
    EXPECT_EQ(m().position(), 1500);
    // Past the end: the next entry, as Next.
    EXPECT_TRUE(m().seekBy(5000));
    EXPECT_EQ(m().PlayIndex, 2);
    EXPECT_FALSE(m().seekTo(-1) && m().position() != 0);
}

TEST_F(JukeboxAlone, TheTempoSliderScalesTheReportedTempo) {
    startOnList();
    QSignalSpy slider(&m(), &Jukebox::tempoSliderChanged);
    m().tempoSliderMoved(5);
    EXPECT_EQ(commands_, QStringList{QStringLiteral("set Orbelo tempo 180")});
    m().setTempoSlider(-5); // as the desktop's rate sets it: the slider follows
    EXPECT_EQ(slider.size(), 1);
    EXPECT_EQ(commands_.last(), QStringLiteral("set Orbelo tempo 60"));
    commands_.clear();
    m().reset();
    EXPECT_EQ(m().tempoSlider(), 0);
    EXPECT_EQ(commands_.first(), QStringLiteral("set Orbelo tempo 120"));
    EXPECT_EQ(m().PlayIndex, 0);
}

TEST_F(JukeboxAlone, AnEmptyTableMovesNoTempoAndSwitchesNothing) {
    startModel();
    QSignalSpy modes(&m(), &Jukebox::modesChanged);
    m().tempoSliderMoved(3);
    m().toggleRandom();
    m().toggleRepeat();
    EXPECT_TRUE(commands_.isEmpty());
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_EQ(m().RandomMode, 0);
}

} // namespace
} // namespace orbelo::app::test
