// The desktop's player controls mapped onto the main window (no bus: direct calls on the
// mapping and on the D-Bus adaptors), the seek keys, and MIDI files handed to the program.
// The real command-string front runs on capture devices and a manual clock.

#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "desktop/BusObject.h"
#include "desktop/DesktopIntegration.h"
#include "desktop/MidiArguments.h"
#include "desktop/Mpris.h"
#include "jukebox/Mci.h"
#include "startup/CommandLine.h"
#include "toolkit/RequestQueue.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include <QAction>
#include <QApplication>
#include <QDBusObjectPath>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace orbelo::app::test {
namespace {

using TB = TransportBar;

// Encodes the transport bar as one character per button, in the order of the button enum, '1' for
// enabled and '0' for disabled, so that a whole bar is compared in one assertion; the expected
// strings in the tables below are written in this form.
QString buttons(OBMain& w) {
    QString s;
    for (int b = 0; b < TB::ButtonCount; ++b)
        s += w.MMControl1->buttonEnabled(static_cast<TB::Button>(b)) ? u'1' : u'0';
    return s;
}

// Three pieces of 10, 20 and 30 seconds; the first and the last have titles.
class PlayerControls : public AppFixture {
protected:
    // Writes the three MIDI files and a play list file that names them, starts the program on that
    // list, and attaches the desktop integration only after the jukebox holds its three entries.
    // `mode` is passed to the list writer unchanged, so a test can start with other option flags.
    void startOnList(qint16 mode = 1) {
        list_ = writeList(QStringLiteral("list.obx"),
                          {{writeMidi(QStringLiteral("p0.mid"), 10000), QStringLiteral("First")},
                           {writeMidi(QStringLiteral("p1.mid"), 20000), QString()},
                           {writeMidi(QStringLiteral("p2.mid"), 30000), QStringLiteral("Third")}},
                          mode);
        // ASSERT_EQ returns only from this helper, so a failed entry count ends startOnList
        // without integrating; a test that calls it then goes on with a null `desktop_`.
        start(list_);
        ASSERT_EQ(jukebox().EntryCount, 3);
        integrate();
    }
    // The integration is made on the running jukebox, so it has to come after `start`; it is also
    // called alone by tests that start with nothing loaded.
    void integrate() { desktop_ = std::make_unique<DesktopIntegration>(jukebox(), false); }
    // The integration is reset before the base fixture tears the program down, because it holds
    // the jukebox that the program owns.
    void TearDown() override {
        desktop_.reset();
        AppFixture::TearDown();
    }
    OBMain& w() { return program().obMain(); }
    MprisPlayer& player() { return desktop_->player(); }
    // Reads the title through the player's metadata map, so what it returns is whatever the player
    // reports, cached or fresh.
    QString title() const {
        return desktop_->player().metadata().value(QStringLiteral("xesam:title")).toString();
    }
    QString track() const {
        return desktop_->player()
            .metadata()
            .value(QStringLiteral("mpris:trackid"))
            .value<QDBusObjectPath>()
            .path();
    }

    // Path of the play list file written by startOnList; QuitRunsTheProgramsShutdown reads it back
    // after the program has written it.
    QString list_;
    std::unique_ptr<DesktopIntegration> desktop_;
};

// ---- Metadata ------------------------------------------------------------------------------

TEST_F(PlayerControls, MetadataNamesTheLoadedEntryAndLeavesTheCurrentEntryAlone) {
    // With the default mode the list starts stopped on entry 0, which the first row requires.
    startOnList();
    struct Row {
        int index;
        const char* title;
        const char* file;
        qint64 lengthUs;
    };
    // Lengths are in microseconds: each piece's length in milliseconds times 1000, so 10000 ms
    // gives 10'000'000. The middle entry has no title, so the file name stands in as its title.
    for (const Row& r :
         {Row{0, "First", "p0.mid", 10'000'000}, Row{1, "p1.mid", "p1.mid", 20'000'000},
          Row{2, "Third", "p2.mid", 30'000'000}}) {
        SCOPED_TRACE(r.index);
        ASSERT_EQ(jukebox().PlayIndex, r.index);
        // What a routine of the program last made current stays so.
        jukebox().Stak().SetFileBase(QStringLiteral("kept"));
        jukebox().Stak().SetFileTitle(QStringLiteral("kept title"));
        const QVariantMap m = player().metadata();
        EXPECT_EQ(jukebox().Stak().FileBase(), QStringLiteral("kept"));
        EXPECT_EQ(jukebox().Stak().FileTitle(), QStringLiteral("kept title"));

        // The track id is built from the entry's index, so three different ids come out for the
        // three rows.
        EXPECT_EQ(m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                  MprisPlayer::trackId(r.index));
        EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), QString::fromUtf8(r.title));
        EXPECT_EQ(m.value(QStringLiteral("xesam:url")).toString(),
                  QUrl::fromLocalFile(path(QString::fromUtf8(r.file))).toString());
        EXPECT_EQ(m.value(QStringLiteral("mpris:length")).toLongLong(), r.lengthUs);
        // Steps to the next entry, so the next loop pass finds PlayIndex one higher, as its first
        // assertion requires.
        w().MMControl1_StepClick(0);
    }
}

// A modal dialog stands in for a message box: while one is the active modal widget the player
// answers from what it last read and does not read the play table.
TEST_F(PlayerControls, WhileAMessageBoxWaitsThePlayTableIsNotAsked) {
    startOnList();
    settle();
    QDialog box;
    box.setModal(true);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    // As if a routine were between fetching entry 1 and reading its name.
    jukebox().PlayIndex = 1;
    // PlayIndex already points at entry 1, yet the title is still entry 0's, read before the
    // dialog opened.
    EXPECT_EQ(title(), QStringLiteral("First"));
    box.hide();
    // Once no modal widget is open, the next read reaches the table and gets the untitled entry's
    // file name.
    EXPECT_EQ(title(), QStringLiteral("p1.mid"));
}

TEST_F(PlayerControls, WithNothingLoadedThereIsNoTrackAndNothingToPlay) {
    start();
    integrate();
    const QVariantMap m = player().metadata();
    // With nothing loaded the map carries only the track id, and that id is the special no-track
    // path, not one built from an index.
    EXPECT_EQ(m.size(), 1);
    EXPECT_EQ(m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              MprisPlayer::noTrackId());
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_FALSE(player().canPlay());
    EXPECT_FALSE(player().canGoNext());
    EXPECT_FALSE(player().canSeek());
    // Play with the Play button off does nothing.
    commands_.clear();
    // The command log is emptied first, so any command that Play sent, even after settle, would
    // show up in the last assertion.
    player().Play();
    settle();
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'|').toStdString();
}

// ---- transport -----------------------------------------------------------------------------

enum class From { Stopped, Playing, Paused };

// One row of the transport table: the state set up through the transport bar's own buttons, the
// player method called, and what the player, the jukebox and the bar must show afterwards.
struct TransportCase {
    const char* name;
    From from;
    // A pointer to a member function, so a single test body can call Play, Pause, PlayPause, Stop
    // or Next by table row.
    bool (MprisPlayer::*call)();
    const char* status;  // PlaybackStatus after
    int index;           // entry loaded after
    const char* buttons; // the transport bar after, as the button would leave it
};

class MprisTransport : public PlayerControls,
                       public ::testing::WithParamInterface<TransportCase> {};

TEST_P(MprisTransport, RunsTheTransportButtonsHandlers) {
    const TransportCase& c = GetParam();
    startOnList();
    // The starting state is reached by clicking the bar itself, Play and then Pause for the paused
    // rows, so each row starts where a user would.
    if (c.from != From::Stopped)
        w().MMControl1->click(TB::Play);
    if (c.from == From::Paused)
        w().MMControl1->click(TB::Pause);
    (player().*c.call)();
    // The call runs after the caller has its answer.
    settle();
    EXPECT_EQ(player().playbackStatus(), QString::fromUtf8(c.status));
    // Playing is 1 only when the status reads Playing; Paused and Stopped both leave it 0.
    EXPECT_EQ(jukebox().Playing, QString::fromUtf8(c.status) == u"Playing" ? 1 : 0);
    EXPECT_EQ(jukebox().PlayIndex, c.index);
    EXPECT_EQ(buttons(w()), QString::fromUtf8(c.buttons));
    // The window's timer runs only while a piece is playing, which ties the bar's handlers to the
    // timer as well as to the buttons.
    EXPECT_EQ(w().Timer1->isActive(), jukebox().Playing == 1);
    // The menus that are off while playing follow the same handlers.
    EXPECT_EQ(w().FIleOpen->isEnabled(), QString::fromUtf8(c.status) == u"Stopped");
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'|').toStdString();
}

// Next from Stopped or Paused moves to entry 1 but leaves the player stopped with the stopped bar
// pattern, while Next from Playing plays entry 1. Pause from Stopped changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MprisTransport,
    ::testing::Values(
        TransportCase{"PlayWhenStopped", From::Stopped, &MprisPlayer::Play, "Playing", 0,
                      "1101111"},
        TransportCase{"PlayWhenPlaying", From::Playing, &MprisPlayer::Play, "Playing", 0,
                      "1101111"},
        TransportCase{"PlayWhenPaused", From::Paused, &MprisPlayer::Play, "Playing", 0, "1101111"},
        TransportCase{"PauseWhenPlaying", From::Playing, &MprisPlayer::Pause, "Paused", 0,
                      "1110111"},
        TransportCase{"PauseWhenStopped", From::Stopped, &MprisPlayer::Pause, "Stopped", 0,
                      "1110110"},
        TransportCase{"PlayPauseWhenStopped", From::Stopped, &MprisPlayer::PlayPause, "Playing", 0,
                      "1101111"},
        TransportCase{"PlayPauseWhenPlaying", From::Playing, &MprisPlayer::PlayPause, "Paused", 0,
                      "1110111"},
        TransportCase{"PlayPauseWhenPaused", From::Paused, &MprisPlayer::PlayPause, "Playing", 0,
                      "1101111"},
        TransportCase{"StopWhenPlaying", From::Playing, &MprisPlayer::Stop, "Stopped", 0,
                      "1110110"},
        TransportCase{"StopWhenPaused", From::Paused, &MprisPlayer::Stop, "Stopped", 0, "1110110"},
        TransportCase{"NextWhenPlaying", From::Playing, &MprisPlayer::Next, "Playing", 1,
                      "1101111"},
        TransportCase{"NextWhenStopped", From::Stopped, &MprisPlayer::Next, "Stopped", 1,
                      "1110110"},
        TransportCase{"NextWhenPaused", From::Paused, &MprisPlayer::Next, "Stopped", 1, "1110110"}),
    [](const auto& info) { return std::string(info.param.name); });

// Previous on entry 0 has nothing before it, so the same message as the bar's back button comes
// up, but only after the call has returned and the event loop has run.
TEST_F(PlayerControls, PreviousOnTheFirstEntryTellsTheUserAsTheBackButtonDoes) {
    startOnList();
    player().Previous();
    EXPECT_TRUE(ui_.messages.isEmpty()); // not while the caller waits for its answer
    settle();
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("最初まで演奏しました。"));
    EXPECT_EQ(jukebox().PlayIndex, 0);
}

// The player's Quit is deferred like the other calls: the process end counter rises only once the
// event loop runs.
TEST_F(PlayerControls, QuitRunsTheProgramsShutdown) {
    startOnList();
    // Stepping once puts the play position on entry 1 before quitting, so the saved file has to
    // carry that index.
    w().MMControl1_StepClick(0);
    player().Quit();
    EXPECT_EQ(ends_, 0);
    settle();
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(jukebox().hasEnded());
    // The table went back to its file with the play position on the second entry.
    QFile f(list_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 20);
    // Reads a little-endian 16-bit word from bytes 18 and 19 of the saved list; 1 is the index of
    // the second entry, reached by the step above.
    EXPECT_EQ(quint8(bytes[18]) | (quint8(bytes[19]) << 8), 1);
}

// A list made by playNewList has no file name, yet Quit asks no file dialog: the list is kept by
// itself in a file under the data folder.
TEST_F(PlayerControls, QuitOnAListWithoutANameAsksNothingAndKeepsIt) {
    startOnList();
    // Replaces the named list with an unnamed list of two entries; DataPath is checked at the end.
    jukebox().playNewList({path(QStringLiteral("p0.mid")), path(QStringLiteral("p1.mid"))});
    // Even while a message box waits for the user.
    ui_.duringQuestion = [this] {
        player().Quit();
        settle();
        EXPECT_EQ(ends_, 1);
    };
    // The question itself is the one message counted below. Quit runs from inside it through
    // `duringQuestion`, so the shutdown cannot wait for the box to close.
    ui_.MsgBox(nullptr, QStringLiteral("a message"), MsgButtons::OK, MsgIcon::None, {});
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(ui_.fileRequests.isEmpty());
    EXPECT_EQ(ui_.messages.size(), 1);
    // The unnamed list was written under the data folder, and reading it back gives both entries.
    EXPECT_TRUE(jukebox().DataPath.startsWith(path(QStringLiteral("data/"))));
    EXPECT_EQ(readList(jukebox().DataPath).size(), 2);
}

// ---- properties and their changes ----------------------------------------------------------

TEST_F(PlayerControls, EveryChangeIsAnnouncedOnceAndOnlyWhatChanged) {
    // Each settle has to bring at most one signal, carrying only the properties whose values
    // differ from the last one sent.
    startOnList();
    QSignalSpy spy(&player(), &MprisPlayer::playerPropertiesChanged);
    // The first argument of the last signal, taken as the map of changed properties.
    auto last = [&] { return spy.constLast().constFirst().toMap(); };

    w().MMControl1->click(TB::Play);
    settle();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(last().value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_FALSE(last().contains(QStringLiteral("Metadata")));

    // The end of the first piece: the next entry plays by itself.
    advance(10100);
    // 10100 ms passes the first piece's 10000 ms end, so the jukebox has moved on to entry 1 by
    // itself.
    ASSERT_EQ(jukebox().PlayIndex, 1);
    ASSERT_GE(spy.size(), 2);
    EXPECT_EQ(last().value(QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")),
              QStringLiteral("p1.mid"));
    EXPECT_FALSE(last().contains(QStringLiteral("PlaybackStatus")));

    // A change the player does not show: nothing.
    const qsizetype before = spy.size();
    // Switching the time display changes nothing the player reports, so no signal may follow.
    w().TimeForm->trigger();
    settle();
    EXPECT_EQ(spy.size(), before);

    // Changes made in the window itself: the slider, the repeat menu.
    w().Temp->setValue(5);
    // The slider step and the repeat check mark change in the same turn of the event loop, so they
    // arrive together in one signal: step 5 reads as rate 1 + 5 × 0.1 = 1.5, and repeat reads as
    // Playlist.
    w().REPEAT->trigger();
    settle();
    ASSERT_EQ(spy.size(), before + 1);
    EXPECT_DOUBLE_EQ(last().value(QStringLiteral("Rate")).toDouble(), 1.5);
    EXPECT_EQ(last().value(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));

    w().MMControl1->click(TB::Pause);
    settle();
    EXPECT_EQ(last().value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    // CanPause holds the same value while paused as while playing, so it is left out of the map
    // and value() gives an invalid QVariant.
    EXPECT_EQ(last().value(QStringLiteral("CanPause")), QVariant()); // unchanged: not sent
    w().MMControl1->click(TB::Stop);
    settle();
    EXPECT_EQ(last().value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
}

// What the desktop sees of the sound server. None at Play: the player stays stopped, one
// message, and Next only moves on. One that goes away while a piece plays: the player shows
// paused and the title's tooltip says why; back, it plays again.
TEST_F(PlayerControls, TheDesktopSeesThePlayerWaitForItsSoundServer) {
    // Device 0 reports that no sound server answers before the program starts, so the first Play
    // finds no output.
    devices_->setNotReady(
        0, seq::kErrCannotOpenDevice,
        {seq::kErrCannotOpenDevice, "no sound server answers (tried PulseAudio)", {"PulseAudio"}});
    startOnList();
    player().Play();
    settle();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_EQ(buttons(w()), QStringLiteral("1110110"));
    EXPECT_EQ(ui_.texts().size(), 1);
    // Next still moves the entry while no device is ready, but starts nothing and shows no second
    // message.
    player().Next();
    advance(1000);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_EQ(ui_.texts().size(), 1);

    // Passing 0 marks the device ready again, so the next Play starts entry 1.
    devices_->setNotReady(0, 0);
    player().Play();
    settle();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Playing"));
    advance(1000);
    // A stalled device shows as Paused within the 500 ms that follow, with the reason in the title
    // label's tooltip while the bar keeps its playing pattern.
    devices_->setStalled(0, clock_.now());
    advance(500);
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Paused"));
    EXPECT_EQ(w().Label1->text(), QStringLiteral("p1.mid"));
    EXPECT_EQ(w().Label1->toolTip(), QStringLiteral("サウンドサーバーを待っています"));
    EXPECT_EQ(buttons(w()), QStringLiteral("1101111")); // Pause and Stop, as while playing
    // Clearing the stall lets playing go on, and the tooltip goes back to the piece's name; no new
    // message came up throughout.
    devices_->setStalled(0, 0);
    advance(500);
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Playing"));
    EXPECT_EQ(w().Label1->toolTip(), QStringLiteral("p1.mid"));
    EXPECT_EQ(ui_.texts().size(), 1);
}

// One rate row: the requested rate, the slider step it lands on, and the rate read back from that
// step.
struct RateCase {
    double rate;
    int step; // the slider after
    double readBack;
};

class MprisRate : public PlayerControls, public ::testing::WithParamInterface<RateCase> {};

TEST_P(MprisRate, MovesTheTempoSliderToTheNearestStep) {
    const RateCase& c = GetParam();
    startOnList();
    commands_.clear();
    // The table follows rate = 1 + step × 0.1 from step -9 to 10: 1.26 gives (1.26 - 1) × 10 =
    // 2.6, rounded to step 3, read back as 1.3; 1.24 gives 2.4, so step 2, read back as 1.2; 3.5
    // is held at step 10, that is 2.0, and 0.04 at step -9, that is 0.1.
    player().setRate(c.rate);
    EXPECT_EQ(w().Temp->value(), c.step);
    EXPECT_EQ(jukebox().TempoStep, c.step); // the slider's own handler ran
    EXPECT_DOUBLE_EQ(player().rate(), c.readBack);
    // At step 0 the slider stays where it started, so no tempo command is required; any other step
    // has to send the tempo scaled from 120 for that step.
    if (c.step != 0) {
        ASSERT_FALSE(commands_.isEmpty());
        EXPECT_EQ(commands_.constLast(),
                  QStringLiteral("set Orbelo tempo") +
                      QStringLiteral(" %1").arg(Mci::ScaledTempo(120, qint16(c.step))));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MprisRate,
                         ::testing::Values(RateCase{1.0, 0, 1.0}, RateCase{0.5, -5, 0.5},
                                           RateCase{1.26, 3, 1.3}, RateCase{1.24, 2, 1.2},
                                           RateCase{2.0, 10, 2.0}, RateCase{3.5, 10, 2.0},
                                           RateCase{0.1, -9, 0.1}, RateCase{0.04, -9, 0.1}));

struct VolumeCase {
    double set;
    double readBack; // the jukebox's volume after
};

// Each row pairs a volume asked for with the volume that holds afterwards.
class MprisVolume : public PlayerControls, public ::testing::WithParamInterface<VolumeCase> {};

// Volume is the jukebox's volume both ways, within 0 to 1; a change is announced once.
TEST_P(MprisVolume, IsTheJukeboxsVolume) {
    const VolumeCase& c = GetParam();
    startOnList();
    QSignalSpy spy(&player(), &MprisPlayer::playerPropertiesChanged);
    // The volume before the call decides whether a change signal is expected: a set that leaves
    // the value as it was is not announced.
    const double before = jukebox().volume();
    player().setVolume(c.set);
    EXPECT_DOUBLE_EQ(jukebox().volume(), c.readBack);
    EXPECT_DOUBLE_EQ(player().volume(), c.readBack);
    settle();
    if (c.readBack == before) {
        EXPECT_EQ(spy.size(), 0);
    } else {
        ASSERT_EQ(spy.size(), 1);
        EXPECT_DOUBLE_EQ(
            spy.constLast().constFirst().toMap().value(QStringLiteral("Volume")).toDouble(),
            c.readBack);
    }
}

// Values outside 0 to 1 are held at the nearer end, so 1.7 gives 1.0 and -0.5 gives 0.0. NaN is
// not taken as a volume; the jukebox keeps the volume of the default gain.
INSTANTIATE_TEST_SUITE_P(
    Table, MprisVolume,
    ::testing::Values(VolumeCase{0.25, 0.25}, VolumeCase{0.0, 0.0}, VolumeCase{1.0, 1.0},
                      VolumeCase{1.7, 1.0}, VolumeCase{-0.5, 0.0},
                      VolumeCase{std::nan(""), Jukebox::VolumeOfGain(out::defaultGain())}));

// Rate 0 is below the slider's range, so it pauses playing and leaves the slider at 0. The
// slider's lowest step, -10, reads back as rate 0.0 and not as 1 + (-10) × 0.1.
TEST_F(PlayerControls, RateZeroPausesAndTheSlidersEndReadsAsItsFactor) {
    startOnList();
    w().MMControl1->click(TB::Play);
    player().setRate(0.0);
    settle();
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Paused"));
    EXPECT_EQ(w().Temp->value(), 0);
    w().Temp->setValue(-10);
    EXPECT_DOUBLE_EQ(player().rate(), 0.0);
}

// One row for LoopStatus or Shuffle: the value sent, the check marks of the two option menu items
// afterwards, and the value the player then reports.
struct ModeCase {
    const char* name;
    bool playing;
    const char* property; // "LoopStatus" or "Shuffle"
    QVariant value;
    bool repeat, random; // menu check marks after
    QVariant readBack;
};

class MprisModes : public PlayerControls, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MprisModes, ChooseTheOptionMenusItems) {
    const ModeCase& c = GetParam();
    startOnList();
    if (c.playing)
        w().MMControl1->click(TB::Play);
    settle();
    // DataChanged is cleared after startup so the test can see whether the menu handler marked the
    // list as changed.
    jukebox().DataChanged = 0;
    QSignalSpy spy(&player(), &MprisPlayer::playerPropertiesChanged);
    const QString property = QString::fromUtf8(c.property);
    if (property == u"LoopStatus")
        player().setLoopStatus(c.value.toString());
    else
        player().setShuffle(c.value.toBool());
    EXPECT_EQ(w().REPEAT->isChecked(), c.repeat);
    EXPECT_EQ(w().RANDAM->isChecked(), c.random);
    // The jukebox's mode fields have to agree with the check marks, since the menu items' handlers
    // set both.
    EXPECT_EQ(jukebox().RepeatMode != 0, c.repeat);
    EXPECT_EQ(jukebox().RandomMode != 0, c.random);
    // The play table's mode word follows, as the menu item's handler sets it.
    const bool changed = c.repeat || c.random;
    // Only rows where a mode turns on mark the list as changed; a refused or unknown value, or
    // None when repeat is already off, leaves DataChanged at 0.
    EXPECT_EQ(jukebox().DataChanged, changed ? 1 : 0);
    // The caller hears the value that holds, changed or refused.
    ASSERT_GE(spy.size(), 1);
    // Even a refused value brings a signal, carrying the value that holds, so the caller learns it
    // was not taken.
    EXPECT_EQ(spy.constFirst().constFirst().toMap().value(property), c.readBack);
    settle();
    EXPECT_EQ(spy.size(), 1); // and only once
}

// Track maps onto the one repeat mode, so it reads back as Playlist. An unknown word leaves repeat
// off and reads back as None. Shuffle is refused while a piece plays, so false comes back.
INSTANTIATE_TEST_SUITE_P(
    Table, MprisModes,
    ::testing::Values(ModeCase{"LoopPlaylist", false, "LoopStatus", QStringLiteral("Playlist"),
                               true, false, QStringLiteral("Playlist")},
                      ModeCase{"LoopTrackIsThePlaylist", false, "LoopStatus",
                               QStringLiteral("Track"), true, false, QStringLiteral("Playlist")},
                      ModeCase{"LoopNoneStaysOff", false, "LoopStatus", QStringLiteral("None"),
                               false, false, QStringLiteral("None")},
                      ModeCase{"LoopWhilePlaying", true, "LoopStatus", QStringLiteral("Playlist"),
                               true, false, QStringLiteral("Playlist")},
                      ModeCase{"LoopUnknownWordIgnored", false, "LoopStatus",
                               QStringLiteral("Always"), false, false, QStringLiteral("None")},
                      ModeCase{"ShuffleOn", false, "Shuffle", true, false, true, true},
                      ModeCase{"ShuffleRefusedWhilePlaying", true, "Shuffle", true, false, false,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// The mode word 1 + 8 + 16 = 25 starts the list with both menu items checked, as the two asserts
// require; None and false then clear both, and the jukebox's flag word drops to 0.
TEST_F(PlayerControls, LoopNoneAndShuffleOffTurnTheMenusOffAgain) {
    startOnList(1 + 8 + 16);
    ASSERT_TRUE(w().REPEAT->isChecked());
    ASSERT_TRUE(w().RANDAM->isChecked());
    player().setLoopStatus(QStringLiteral("None"));
    player().setShuffle(false);
    EXPECT_FALSE(w().REPEAT->isChecked());
    EXPECT_FALSE(w().RANDAM->isChecked());
    EXPECT_EQ(jukebox().PlayModeFlags(), 0);
    EXPECT_EQ(player().loopStatus(), QStringLiteral("None"));
    EXPECT_FALSE(player().shuffle());
}

// ---- seeking -------------------------------------------------------------------------------

TEST_F(PlayerControls, SetPositionSeeksTheLoadedEntryAndTheTimeFollowsAtOnce) {
    // SetPosition takes microseconds and has to name the loaded entry; 4'000'000 µs becomes a seek
    // command of 4000 ms.
    startOnList();
    w().MMControl1->click(TB::Play);
    advance(1000);
    QSignalSpy seeked(&player(), &MprisPlayer::seeked);
    commands_.clear();
    player().SetPosition(MprisPlayer::trackId(0), 4'000'000);
    EXPECT_EQ(commands_, QStringList{QStringLiteral("seek Orbelo to 4000")});
    EXPECT_EQ(jukebox().SongPosition, 4000);
    // The remaining time updates without waiting for the timer: 10 s piece minus 4 s = 6 s.
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 06")); // remaining, at once
    ASSERT_EQ(seeked.size(), 1);
    EXPECT_EQ(seeked.constFirst().constFirst().toLongLong(), 4'000'000);
    EXPECT_EQ(player().position(), 4'000'000);
    // Playing goes on from there, and the piece still ends where it ends.
    advance(1000);
    // One second after the seek, the position is 4 s + 1 s = 5'000'000 µs.
    EXPECT_EQ(player().position(), 5'000'000);
    EXPECT_EQ(jukebox().Playing, 1);
    // 5000 ms + 5200 ms = 10200 ms passes the 10000 ms end, so entry 1 plays next, just as when
    // the piece runs out without a seek.
    advance(5200);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().Playing, 1);
}

// A SetPosition call that has to change nothing: the entry named by its track id and the position
// in microseconds.
struct SetPositionCase {
    const char* name;
    int entry; // the track id's entry
    qint64 positionUs;
};

class MprisSetPositionRefused : public PlayerControls,
                                public ::testing::WithParamInterface<SetPositionCase> {};

TEST_P(MprisSetPositionRefused, LeavesThePositionAlone) {
    const SetPositionCase& c = GetParam();
    startOnList();
    settle();
    commands_.clear();
    player().SetPosition(MprisPlayer::trackId(c.entry), c.positionUs);
    settle();
    EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'|').toStdString();
    EXPECT_EQ(jukebox().SongPosition, 0);
    EXPECT_EQ(jukebox().PlayIndex, 0);
}

// A track id of an entry that is not loaded, a negative position, and 10'000'001 µs, one
// microsecond past the 10 s piece, are all refused: no command, and the position stays 0.
INSTANTIATE_TEST_SUITE_P(Table, MprisSetPositionRefused,
                         ::testing::Values(SetPositionCase{"OtherEntry", 1, 1'000'000},
                                           SetPositionCase{"Negative", 0, -1},
                                           SetPositionCase{"PastTheEnd", 0, 10'000'001}),
                         [](const auto& info) { return std::string(info.param.name); });

// One Seek row: whether a piece plays, the start position, the offset in microseconds, and the
// entry and position in milliseconds that have to follow.
struct SeekCase {
    const char* name;
    bool playing;
    qint64 startMs;  // position set first
    qint64 offsetUs; // Seek's argument
    qint64 afterMs;  // position after (of the entry loaded after)
    int index;       // entry loaded after
};

class MprisSeek : public PlayerControls, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MprisSeek, MovesByTheOffsetWithinThePiece) {
    const SeekCase& c = GetParam();
    startOnList();
    if (c.playing)
        w().MMControl1->click(TB::Play);
    // The start position is set directly on the jukebox, so only Seek's offset is under test.
    ASSERT_TRUE(jukebox().seekTo(c.startMs));
    player().Seek(c.offsetUs);
    settle();
    EXPECT_EQ(jukebox().PlayIndex, c.index);
    EXPECT_EQ(player().position() / 1000, c.afterMs);
    EXPECT_EQ(jukebox().Playing, c.playing ? 1 : 0);
}

// 2000 + 3000 = 5000 and 6000 - 2500 = 3500 ms stay in the piece. A target before 0 is held at 0.
// 8000 + 5000 = 13000 passes the 10000 ms end, so entry 1 is loaded at 0, and the playing state
// stays as it was in both of those rows.
INSTANTIATE_TEST_SUITE_P(
    Table, MprisSeek,
    ::testing::Values(SeekCase{"ForwardWhilePlaying", true, 2000, 3'000'000, 5000, 0},
                      SeekCase{"BackWhilePlaying", true, 6000, -2'500'000, 3500, 0},
                      SeekCase{"BeforeTheStartIsTheStart", true, 2000, -60'000'000, 0, 0},
                      SeekCase{"ForwardWhileStopped", false, 0, 7'000'000, 7000, 0},
                      SeekCase{"PastTheEndIsTheNextEntry", true, 8000, 5'000'000, 0, 1},
                      SeekCase{"PastTheEndWhileStopped", false, 8000, 5'000'000, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Seeking while paused keeps the player paused; the remaining time shows 10 - 8 = 2 s at once, and
// Play goes on from 8000 ms, reaching 9000 after one second.
TEST_F(PlayerControls, APausedPieceSeekedPlaysOnFromThere) {
    startOnList();
    w().MMControl1->click(TB::Play);
    advance(1000);
    w().MMControl1->click(TB::Pause);
    player().SetPosition(MprisPlayer::trackId(0), 8'000'000);
    EXPECT_EQ(player().playbackStatus(), QStringLiteral("Paused"));
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 02"));
    w().MMControl1->click(TB::Play);
    advance(1000);
    EXPECT_EQ(jukebox().SongPosition, 9000);
}

// The seek keys are fixed to Ctrl+Left and Ctrl+Right, and no other action of the window may carry
// either shortcut.
TEST_F(PlayerControls, TheSeekKeysMoveFiveSecondsAndCollideWithNothing) {
    startOnList();
    OBMain& seeking = w();
    EXPECT_EQ(seeking.SeekBack->shortcut(), QKeySequence(QStringLiteral("Ctrl+Left")));
    EXPECT_EQ(seeking.SeekForward->shortcut(), QKeySequence(QStringLiteral("Ctrl+Right")));
    for (QAction* a : w().findChildren<QAction*>()) {
        if (a == seeking.SeekBack || a == seeking.SeekForward)
            continue;
        EXPECT_NE(a->shortcut(), seeking.SeekBack->shortcut()) << a->objectName().toStdString();
        EXPECT_NE(a->shortcut(), seeking.SeekForward->shortcut()) << a->objectName().toStdString();
    }
    // The action has to belong to the window itself, or its shortcut would not reach it.
    EXPECT_TRUE(w().actions().contains(seeking.SeekForward));

    w().MMControl1->click(TB::Play);
    advance(1000);
    seeking.SeekForward->trigger();
    // Started at 1000 ms, one forward seek gives 6000 ms and 4 s remaining.
    EXPECT_EQ(jukebox().SongPosition, 6000);
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 04"));
    seeking.SeekBack->trigger();
    seeking.SeekBack->trigger();
    // Two back seeks go 6000 → 1000 → 0, the second held at the start, so the full 10 s remains
    // and playing goes on.
    EXPECT_EQ(jukebox().SongPosition, 0);
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 10"));
    EXPECT_EQ(jukebox().Playing, 1);
    // Forward past the end: the next entry, as the Step button.
    ASSERT_TRUE(jukebox().seekTo(7000));
    // 7000 + 5000 passes the 10000 ms end, so the forward key moves to entry 1 and keeps playing,
    // as the Step button does.
    seeking.SeekForward->trigger();
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().Playing, 1);
}

// With nothing loaded, neither the window's key nor the player's Seek may send a command.
TEST_F(PlayerControls, NothingLoadedNothingToSeek) {
    start();
    integrate();
    commands_.clear();
    w().SeekForward->trigger();
    player().Seek(1'000'000);
    settle();
    EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'|').toStdString();
}

// ---- the D-Bus adaptors --------------------------------------------------------------------

TEST_F(PlayerControls, TheAdaptorsAnswerWithTheInterfacesTypes) {
    // The adaptors are made on a bare bus object here, so their answers are checked with no bus
    // connection.
    startOnList();
    BusObject object;
    auto* root = new MprisRootAdaptor(&object, player());
    auto* p = new MprisPlayerAdaptor(&object, player());
    EXPECT_EQ(root->Identity(), QStringLiteral("Orbelo32"));
    EXPECT_EQ(root->DesktopEntry(), QStringLiteral("orbelo32"));
    EXPECT_EQ(root->SupportedUriSchemes(), QStringList{QStringLiteral("file")});
    EXPECT_EQ(root->SupportedMimeTypes(),
              (QStringList{QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
                           QStringLiteral("application/x-orbelo-playlist")}));
    // The D-Bus types are fixed by the interface: the track id has to be an object path and the
    // length a 64-bit integer, not a plain string or int.
    EXPECT_EQ(p->Metadata().value(QStringLiteral("mpris:trackid")).metaType(),
              QMetaType::fromType<QDBusObjectPath>());
    EXPECT_EQ(p->Metadata().value(QStringLiteral("mpris:length")).metaType(),
              QMetaType::fromType<qlonglong>());
    // These bounds match the rate table's ends, 0.1 for step -9 and 2.0 for step 10.
    EXPECT_DOUBLE_EQ(p->MinimumRate(), 0.1);
    EXPECT_DOUBLE_EQ(p->MaximumRate(), 2.0);
    EXPECT_TRUE(p->CanControl());
    QSignalSpy seeked(p, &MprisPlayerAdaptor::Seeked);
    // The adaptor's SetPosition passes its object path through to the player, and Seeked is sent
    // with the new position in microseconds.
    p->SetPosition(QDBusObjectPath(MprisPlayer::trackId(0)), 2'000'000);
    ASSERT_EQ(seeked.size(), 1);
    EXPECT_EQ(seeked.constFirst().constFirst().toLongLong(), 2'000'000);
    EXPECT_EQ(p->Position(), 2'000'000);
}

// ---- MIDI files handed to the program ------------------------------------------------------

struct KindCase {
    // One file-kind row: the content written, whether a folder is made instead, and the kind
    // expected.
    const char* name;
    // Rows with embedded zero bytes give their size to QByteArray explicitly, since the
    // constructor from a bare C string stops at the first zero byte.
    QByteArray bytes; // empty with `folder` false: no file at all
    bool folder;
    FileKind kind;
};

class FileKinds : public AppFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FileKinds, AreKnownByTheirFirstBytes) {
    const KindCase& c = GetParam();
    // Names that say the opposite of what the files hold.
    const QString name = QStringLiteral("file.mid");
    // Every row uses the same name ending in .mid, so only the content can decide the kind. When
    // no bytes are given and no folder is made, nothing exists at `p`.
    QString p = path(name);
    if (c.folder)
        QDir().mkpath(p);
    else if (!c.bytes.isEmpty())
        p = writeFile(name, c.bytes);
    EXPECT_EQ(KindOfFile(p), c.kind);
}

// A RIFF header counts as MIDI only with RMID in its form field; a RIFF file shorter than that
// field is Other. Files that cannot be read as files, one that does not exist or a folder, are
// Unreadable rather than Other.
INSTANTIATE_TEST_SUITE_P(
    Table, FileKinds,
    ::testing::Values(
        KindCase{"StandardMidiFile", MidiOfLength(500), false, FileKind::MidiFile},
        KindCase{"RiffMidi", QByteArray("RIFF\x20\x00\x00\x00RMIDdata", 16), false,
                 FileKind::MidiFile},
        KindCase{"RiffWave", QByteArray("RIFF\x20\x00\x00\x00WAVEfmt ", 16), false,
                 FileKind::Other},
        KindCase{"DataFile", QByteArray("ORBELO Binary\0\0\0", 16), false, FileKind::Other},
        KindCase{"TextNamedMid", QByteArray("hello, not MIDI\n"), false, FileKind::Other},
        KindCase{"TooShortForRiff", QByteArray("RIFF\x20\x00", 6), false, FileKind::Other},
        KindCase{"Missing", QByteArray(), false, FileKind::Unreadable},
        KindCase{"Folder", QByteArray(), true, FileKind::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// The first file argument also becomes the data file, --soundfont takes the argument after it, and
// everything after "--" is a file even when it starts with dashes.
TEST(CommandLineFiles, AreEveryFileArgumentInOrder) {
    const CommandLine c = ParseCommandLine({QStringLiteral("a.mid"), QStringLiteral("--soundfont"),
                                            QStringLiteral("x.sf2"), QStringLiteral("b.mid"),
                                            QStringLiteral("--"), QStringLiteral("--c.mid")});
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_EQ(c.dataFile, QStringLiteral("a.mid"));
    EXPECT_EQ(c.soundFont, QStringLiteral("x.sf2"));
    EXPECT_EQ(c.files, (QStringList{QStringLiteral("a.mid"), QStringLiteral("b.mid"),
                                    QStringLiteral("--c.mid")}));
}

// A fixture that builds the program itself, so startup can be given files as the command line
// would hand them.
class StartFiles : public AppFixture {
protected:
    // The program made as the fixture makes it, started with `files` as on the command line.
    void startWith(const QStringList& files) {
        // The environment is assembled here instead of through the fixture's start, so that
        // StartUpWithFiles can be called in its place.
        ProgramEnvironment env;
        env.toolkit = &ui_;
        env.devices = devices_.get();
        env.clock = &clock_;
        env.frontOptions.player = seq::PlayerOptions{false, 0};
        env.configFolder = path(QStringLiteral("config"));
        env.endProcess = [this] { ++ends_; };
        program_ = std::make_unique<Program>(env);
        program_->jukebox().setCommandLog(&commands_);
        // The first file goes in as the data file and all of them as the file list;
        // QStringList::value(0) gives an empty string when `files` is empty.
        program_->StartUpWithFiles(files.value(0), files);
        settle();
    }
    OBMain& w() { return program().obMain(); }
};

// MIDI files at startup make a new unnamed list of only the files whose content is MIDI, and it
// starts playing at once.
TEST_F(StartFiles, MidiFilesMakeANewUnnamedListThatPlays) {
    // Names without the usual extension: the content decides.
    const QString a = writeMidi(QStringLiteral("a.dat"), 3000);
    // A text file among the arguments is left out of the list without any message.
    const QString text = writeFile(QStringLiteral("notes.txt"), "not MIDI");
    // Builds an RIFF MIDI file: "RIFF", a 32-bit size, "RMIDdata", a 32-bit chunk length, then the
    // standard MIDI file.
    const QString b = writeFile(QStringLiteral("b.rmi"), [] {
        const QByteArray smf = MidiOfLength(2000);
        QByteArray riff("RIFF");
        // The size covers what follows the size field: 8 bytes of "RMIDdata", the 4-byte chunk
        // length, and the MIDI data, hence 12 plus its size.
        const quint32 size = quint32(12 + smf.size());
        riff += QByteArray(reinterpret_cast<const char*>(&size), 4);
        riff += "RMIDdata";
        const quint32 n = quint32(smf.size());
        riff += QByteArray(reinterpret_cast<const char*>(&n), 4);
        return riff + smf;
    }());
    startWith({a, text, b});
    // Two entries, not three: the text file was dropped.
    EXPECT_EQ(jukebox().EntryCount, 2);
    EXPECT_EQ(jukebox().Stak().GetSize(), 2);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_EQ(jukebox().SongLength, 3000);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("a.dat"));
    EXPECT_EQ(w().Label2->text(), QStringLiteral("1/2"));
    EXPECT_TRUE(jukebox().DataTitle.isEmpty());
    EXPECT_TRUE(jukebox().DataPath.isEmpty());
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'|').toStdString();
    // The RIFF file plays as the second entry.
    advance(3100);
    // 3100 ms passes the first piece's 3000 ms end, so the RIFF file plays as entry 1 with its own
    // 2000 ms length.
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(jukebox().SongLength, 2000);
    // Stopped, the new list can be edited.
    w().MMControl1->click(TB::Stop);
    EXPECT_TRUE(w().FileEdit->isEnabled());
    // At exit the new list asks for its name, as every unnamed list does.
    jukebox().ProgramEnd();
    // ProgramEnd on an unnamed list asks for a file name exactly once.
    EXPECT_EQ(ui_.fileRequests.size(), 1);
}

// When the first argument is a list file, it is read as the current list and later arguments are
// not added; the bar shows the stopped pattern and nothing plays.
TEST_F(StartFiles, ADataFileFirstIsReadAndNotPlayed) {
    const QString midi = writeMidi(QStringLiteral("p.mid"), 3000);
    const QString list =
        writeList(QStringLiteral("list.obx"), {{midi, {}, 0, 0}, {midi, {}, 0, 0}});
    startWith({list, midi});
    EXPECT_EQ(jukebox().EntryCount, 2);
    EXPECT_EQ(jukebox().DataPath, list);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(buttons(w()), QStringLiteral("1110110"));
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'|').toStdString();
}

// OpenUri takes a file URL and decides by content: the extensionless MIDI file plays as a new
// one-entry unnamed list.
TEST_F(StartFiles, OpenUriPlaysAMidiFileOrReadsADataFile) {
    const QString midi = writeMidi(QStringLiteral("song"), 3000);
    const QString list = writeList(QStringLiteral("list.obx"),
                                   {{writeMidi(QStringLiteral("x.mid"), 1000), {}, 0, 0},
                                    {writeMidi(QStringLiteral("y.mid"), 1000), {}, 0, 0}});
    startWith({list});
    DesktopIntegration desktop(jukebox(), false);
    // The URL is built from a local file, as the desktop would send it.
    desktop.player().OpenUri(QUrl::fromLocalFile(midi).toString());
    settle();
    EXPECT_EQ(jukebox().EntryCount, 1);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("song"));
    EXPECT_TRUE(jukebox().DataTitle.isEmpty());
    // The unnamed list is saved first (cancelled here: it stays).
    ui_.fileAnswers.push_back(Cancelled());
    // Opening a list while an unnamed list is current first stops playing, then asks for a file
    // name; the Cancelled answer queued above keeps the unnamed list in place.
    desktop.player().OpenUri(QUrl::fromLocalFile(list).toString());
    settle();
    EXPECT_EQ(jukebox().EntryCount, 1);
    EXPECT_EQ(jukebox().Playing, 0); // stopped first, as the File menu needs
    // With a name chosen, the unnamed list is saved to that file first, and only then is the
    // requested list read.
    ui_.fileAnswers.push_back(Chosen(path(QStringLiteral("saved.obx"))));
    desktop.player().OpenUri(QUrl::fromLocalFile(list).toString());
    settle();
    EXPECT_EQ(jukebox().EntryCount, 2);
    EXPECT_EQ(jukebox().DataPath, list);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("saved.obx"))));
}

// ---- requests while a question is open -----------------------------------------------------

// Questions as the desktop asks them: a modal dialog with its own event loop, in which the
// program still takes requests. `whileOpen` runs once, in the first question's loop. Every
// question is answered Cancel. The depth counts questions open inside one another.
class QuestionsThatStayOpen final : public Toolkit {
public:
    // Each of the three question kinds opens a real modal dialog through hold and then answers
    // Cancel, -1 or Cancelled.
    MsgAnswer MsgBox(QWidget*, const QString& text, MsgButtons, MsgIcon, const QString&) override {
        hold(text);
        return MsgAnswer::Cancel;
    }
    int Choose(QWidget*, const QString& text, const QString&, const QStringList&) override {
        hold(text);
        return -1;
    }
    FileDialogResult ShowFileDialog(QWidget*, const FileDialogRequest&) override {
        hold(QStringLiteral("file dialog"));
        return Cancelled();
    }
    bool StartProgram(const QString&, const QStringList&) override { return false; }
    // Tasks meant for when no question is open are only queued here, with no limit on how many may
    // wait.
    void WhenNoQuestionOpen(std::function<void()> task) override { later_.add(std::move(task)); }

    // Run inside the first question's loop only; hold clears it before calling it.
    std::function<void()> whileOpen;
    // Questions open right now, raised on entry to hold and lowered on its return; `deepest` keeps
    // the highest value reached.
    int depth = 0;
    int deepest = 0;
    QStringList asked;

private:
    // Every question is recorded in `asked` before its dialog opens, so questions asked from
    // inside another one are counted too.
    void hold(const QString& question) {
        asked.append(question);
        deepest = std::max(deepest, ++depth);
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        // std::exchange leaves `whileOpen` empty before it runs, so a question asked from inside
        // it cannot run it again, and the test can check that a question came up at all.
        if (auto f = std::exchange(whileOpen, {}))
            f();
        // Runs the pending events once while the dialog is shown, so requests that arrive during a
        // question get their chance to run inside it.
        QCoreApplication::processEvents();
        dialog.hide();
        --depth;
    }
    // The largest qsizetype as the limit, so this queue takes every task handed to it.
    RequestQueue later_{std::numeric_limits<qsizetype>::max()};
};

// Who raises the first question: a request from the desktop, or the File menu's Save.
enum class AskedBy { ARequest, TheMenu };

class RequestsDuringAQuestion : public AppFixture, public ::testing::WithParamInterface<AskedBy> {
protected:
    // The program on the questions above, started with the MIDI file `midi`: an unnamed list.
    void startWith(const QString& midi) {
        // The same environment as in StartFiles, but on the toolkit above, so every question opens
        // a nested event loop.
        ProgramEnvironment env;
        env.toolkit = &questions_;
        env.devices = devices_.get();
        env.clock = &clock_;
        env.frontOptions.player = seq::PlayerOptions{false, 0};
        env.configFolder = path(QStringLiteral("config"));
        env.endProcess = [this] { ++ends_; };
        program_ = std::make_unique<Program>(env);
        // Starting with one MIDI file makes an unnamed list, which is what later saves have to ask
        // a name for.
        program_->StartUpWithFiles(midi, {midi});
        settle();
    }
    // Until the queue has run dry (each request runs from the event loop after the one before).
    void drain(RequestQueue& requests) {
        // Each settle lets one more waiting request run; the count of 100 bounds the loop if the
        // queue never empties.
        for (int i = 0; i < 100 && requests.waiting() > 0; ++i)
            settle();
        // One more settle after the queue is empty lets the last request's own work finish.
        settle();
    }
    QuestionsThatStayOpen questions_;
};

// Forty OpenUri calls arrive while the first question is open: the queue takes up to its limit and
// refuses the rest, and nothing asked while a question is open may open a second one inside it.
TEST_P(RequestsDuringAQuestion, WaitTheirTurnOneAtATimeAndNeverStackQuestions) {
    const QString a = writeMidi(QStringLiteral("a.mid"), 3000);
    const QString uri = QUrl::fromLocalFile(writeMidi(QStringLiteral("b.mid"), 2000)).toString();
    startWith(a);
    ASSERT_EQ(jukebox().DataChanged, 1);
    DesktopIntegration desktop(jukebox(), false);
    MprisPlayer& player = desktop.player();

    constexpr int kCalls = 40;
    int accepted = 0;
    int refused = 0;
    qsizetype mostWaiting = 0;
    // Each call is followed by processEvents, so a request would run here, inside the question, if
    // the queue let it.
    questions_.whileOpen = [&] {
        for (int i = 0; i < kCalls; ++i) {
            (player.OpenUri(uri) ? accepted : refused) += 1;
            // The largest number of waiting requests seen during the burst has to equal the
            // queue's limit.
            mostWaiting = std::max(mostWaiting, desktop.requests().waiting());
            QCoreApplication::processEvents();
        }
    };
    // The unnamed list's name is asked for: by a new list that a request opens, or by the
    // File menu's Save.
    if (GetParam() == AskedBy::ARequest) {
        // Opening a new list while the unnamed one is current asks for its name, and that question
        // runs `whileOpen`.
        ASSERT_TRUE(player.OpenUri(uri));
        settle();
    } else {
        // Save on an unnamed list asks for a file name directly, which is the other way of opening
        // the first question.
        program().obMain().FileSave_Click();
    }
    // An empty `whileOpen` shows it was called, that is, a question was opened.
    ASSERT_FALSE(questions_.whileOpen) << "no question was asked";
    drain(desktop.requests());

    // A depth of 1 means no question was ever open inside another one.
    EXPECT_EQ(questions_.deepest, 1) << questions_.asked.join(u'|').toStdString();
    EXPECT_EQ(accepted, RequestQueue::kLimit);
    EXPECT_EQ(refused, kCalls - RequestQueue::kLimit);
    EXPECT_EQ(mostWaiting, RequestQueue::kLimit);
    // After the question, each waiting request ran and asked the question of its own.
    EXPECT_EQ(questions_.asked.size(), 1 + RequestQueue::kLimit)
        << questions_.asked.join(u'|').toStdString();
    // The first question plus one more for each accepted request, because each of those opened a
    // new list, needed the unnamed list saved first, and asked on its own turn.
    EXPECT_EQ(desktop.requests().waiting(), 0);
    // Every save was cancelled: the list of a.mid stays.
    EXPECT_EQ(jukebox().EntryCount, 1);
    EXPECT_EQ(program().obMain().Label1->text(), QStringLiteral("a.mid"));
    // The queue takes requests again.
    EXPECT_TRUE(player.Stop());
    drain(desktop.requests());
    EXPECT_EQ(jukebox().Playing, 0);
}

// Gives each instance a readable name instead of a number.
INSTANTIATE_TEST_SUITE_P(Questions, RequestsDuringAQuestion,
                         ::testing::Values(AskedBy::ARequest, AskedBy::TheMenu),
                         [](const auto& info) {
                             return std::string(info.param == AskedBy::ARequest ? "ARequest"
                                                                                : "TheMenu");
                         });

} // namespace
} // namespace orbelo::app::test
