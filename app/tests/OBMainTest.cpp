// The main window: layout, menus, the time display, and the play flow through a list on the
// real command-string front (capture devices, manual clock).

#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "dialogs/Propaty.h"
#include "jukebox/Mci.h"
#include "toolkit/MenuArray.h"
#include "toolkit/TransportBar.h"
#include "toolkit/Twips.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

using TB = TransportBar;

// Tests the main window: every test first calls start(), either bare or with a list file written
// beforehand, which brings up the program and its main window. The tests then work the window
// through its transport buttons, menu actions, labels and tempo slider, and move the manual clock
// with advance(). They check the widgets, the jukebox's fields, the sequencer command strings
// recorded in commands_, the note-ons counted per capture device, and the messages recorded in
// ui_. The helper here turns each transport button's enabled flag into '1' or '0' in button order,
// so one string comparison covers the whole bar. Parameterised suites hold the tables for
// placement, menus, time formatting and step cases.
QString buttons(OBMain& w) {
    QString s;
    for (int b = 0; b < TB::ButtonCount; ++b)
        s += w.MMControl1->buttonEnabled(static_cast<TB::Button>(b)) ? u'1' : u'0';
    return s;
}

// ---- layout and menus ------------------------------------------------------------------------

struct Place {
    // Object name looked up with findChild; the four numbers are in twips and become pixels
    // through the window's logical DPI.
    const char* name;
    int left, top, width, height;
};

class MainLayout : public AppFixture, public ::testing::WithParamInterface<Place> {};

// One instance runs for each Place row, so a failure names the control through the streamed name.
TEST_P(MainLayout, PlacesEachControlInTwips) {
    start();
    const Place& p = GetParam();
    OBMain& w = program().obMain();
    // findChild searches the whole child tree by object name, and ASSERT_TRUE ends this instance
    // if the control is absent.
    QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(p.name));
    ASSERT_TRUE(c) << p.name;
    // Each expected edge is converted with the same DPI value as the window itself, so the
    // comparison does not depend on the screen the test runs on.
    const double dpi = LogicalDpi(&w);
    EXPECT_EQ(c->geometry(), QRect(TwipsToPixels(p.left, dpi), TwipsToPixels(p.top, dpi),
                                   TwipsToPixels(p.width, dpi), TwipsToPixels(p.height, dpi)))
        << p.name;
}

// Rows give the object name, then left, top, width and height in twips.
INSTANTIATE_TEST_SUITE_P(Table, MainLayout,
                         ::testing::Values(Place{"TimmerCount", 120, 60, 852, 252},
                                           Place{"Label1", 1140, 60, 2532, 252},
                                           Place{"Label2", 3720, 60, 732, 252},
                                           Place{"Temp", 60, 480, 972, 252},
                                           Place{"MMControl1", 1140, 420, 3192, 372}));

// Checks the state before any file is loaded: the new-data title, a zero time, the tempo slider at
// 0 in a range of -10 to 10, a stopped 500 ms timer and every transport button disabled.
TEST_F(AppFixture, MainWindowStartsAsTheDesignSays) {
    start();
    OBMain& w = program().obMain();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
    EXPECT_EQ(w.TimmerCount->text(), QStringLiteral("00 : 00"));
    EXPECT_EQ(w.Label1->text(), QString());
    EXPECT_EQ(w.Temp->minimum(), -10);
    EXPECT_EQ(w.Temp->maximum(), 10);
    EXPECT_EQ(w.Temp->value(), 0);
    // One character per button; the seven zeros expect every button disabled.
    EXPECT_EQ(buttons(w), QStringLiteral("0000000"));
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 500);
    EXPECT_TRUE(w.TimeForm->isChecked());
    EXPECT_FALSE(w.FileEdit->isEnabled());
    // The list control exists from the start but stays hidden.
    EXPECT_TRUE(w.StakControl);
    EXPECT_FALSE(w.StakControl->isVisible());
    // The Windows font of the design is drawn with a Japanese font.
    EXPECT_TRUE(QFontInfo(w.Label1->font()).family().contains(QStringLiteral("CJK")))
        << QFontInfo(w.Label1->font()).family().toStdString();
    EXPECT_TRUE(w.Label1->font().bold());
    // No sequencer command before a piece is loaded.
    EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'\n').toStdString();
}

// menu is compared with the menu bar action's text exactly, including the & that marks the
// mnemonic.
struct MenuRow {
    const char* menu;
    const char* items; // "caption|shortcut" separated by ";", "-" for a separator
};

class MainMenus : public AppFixture, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(MainMenus, ShowTheCaptionsAndShortcuts) {
    start();
    OBMain& w = program().obMain();
    const MenuRow& row = GetParam();
    QMenu* menu = nullptr;
    // The loop keeps the last menu whose caption matches; if none matches, menu stays null and the
    // ASSERT below ends the test.
    for (QAction* a : w.menuBar()->actions()) {
        if (a->text() == QString::fromUtf8(row.menu))
            menu = a->menu();
    }
    ASSERT_TRUE(menu) << row.menu;
    QStringList got;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            got.append(QStringLiteral("-"));
        else
            got.append(a->text() + u'|' + a->shortcut().toString());
    }
    // Joining with ';' rebuilds the row's own notation, so one string comparison covers order,
    // separators and shortcuts.
    EXPECT_EQ(got.join(u';'), QString::fromUtf8(row.items));
}

// The Device and Help captions carry no &, so they are expected without a mnemonic.
INSTANTIATE_TEST_SUITE_P(
    Table, MainMenus,
    ::testing::Values(
        MenuRow{"ﾌｧｲﾙ(&F)", "新規作成(&N)|Ctrl+N;開く(&O)|Ctrl+O;-;上書き保存(&S)|Ctrl+S;"
                            "名前付き保存(&A)|Ctrl+A;-;ﾃﾞｰﾀ編集(&E)|Ctrl+E;-;ﾌｧｲﾙ名|;-;"
                            "終了(&X)|Ctrl+X"},
        MenuRow{"ﾃﾞﾊﾞｲｽ(D)", "Mapper|;Capture 0|;Capture 1|;-;SoundFont...|;システムの SoundFont|"},
        MenuRow{"ｵﾌﾟｼｮﾝ(&O)", "ﾗﾝﾀﾞﾑ|;ｵｰﾄﾘﾋﾟｰﾄ|;残り表示|;ﾀｲﾄﾙ表示|;ﾘｾｯﾄ|;-;演奏設定|;ﾎﾞﾘｭｰﾑ|;"
                              "曲の途中から再開|;ループを守る|;音量をそろえる|;"
                              "タスクトレイに表示|;曲ごとにデスクトップ通知|"},
        MenuRow{"ﾍﾙﾌﾟ", "目次|;-;バージョン|"}));

// Compares the top-level captions in menu-bar order; the View menu, which has no table row, sits
// between Options and Help.
TEST_F(AppFixture, TheMenusStandInTheirOrderWithHelpLast) {
    start();
    QStringList titles;
    for (QAction* a : program().obMain().menuBar()->actions())
        titles.append(a->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("ﾃﾞﾊﾞｲｽ(D)"),
                                   QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"), QStringLiteral("表示(&V)"),
                                   QStringLiteral("ﾍﾙﾌﾟ")}));
}

// ---- the time display --------------------------------------------------------------------

struct TimeCase {
    // Times are in milliseconds; remaining selects length minus position, otherwise the position
    // itself is shown.
    qint32 length, position;
    bool remaining;
    const char* shown;
};

class ShowTimeTable : public AppFixture, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ShowTimeTable, FormatsMinutesAndSeconds) {
    start();
    const TimeCase& c = GetParam();
    OBMain& w = program().obMain();
    jukebox().SongLength = c.length;
    jukebox().SongPosition = c.position;
    jukebox().setRemainingTime(c.remaining);
    // Clearing the last shown second forces ShowTime to write even when the second matches an
    // earlier display.
    jukebox().LastShownSeconds = -1;
    w.ShowTime();
    EXPECT_EQ(w.TimmerCount->text(), QString::fromUtf8(c.shown));
}

// Worked rows: 185000 ms shows 03 : 05, or 03 : 03 remaining after 2000 ms. 59999 truncates to 00
// : 59, 6000000 stays 100 minutes with no hours, and 1 ms remaining shows 00 : 00.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowTimeTable,
    ::testing::Values(TimeCase{185000, 0, true, "03 : 05"}, TimeCase{185000, 2000, true, "03 : 03"},
                      TimeCase{185000, 2000, false, "00 : 02"},
                      TimeCase{0, 59999, false, "00 : 59"}, TimeCase{0, 6000000, false, "100 : 00"},
                      TimeCase{0, 0, false, "00 : 00"}, TimeCase{1000, 999, true, "00 : 00"}));

// Both 5000 and 5999 ms fall in second 5, so the second ShowTime leaves the planted "x" in place.
TEST_F(AppFixture, ShowTimeSkipsTheSameSecond) {
    start();
    OBMain& w = program().obMain();
    jukebox().setRemainingTime(false);
    jukebox().SongPosition = 5000;
    w.ShowTime();
    EXPECT_EQ(w.TimmerCount->text(), QStringLiteral("00 : 05"));
    w.TimmerCount->setText(QStringLiteral("x"));
    jukebox().SongPosition = 5999;
    w.ShowTime(); // still second 5: nothing written
    EXPECT_EQ(w.TimmerCount->text(), QStringLiteral("x"));
}

// ---- the play flow -------------------------------------------------------------------------

class PlayFlow : public AppFixture {
protected:
    // Three pieces of 1, 2 and 3 seconds in a list; the list read on the command line.
    void startOnList(qint16 mode = 1, int pieces = 3) {
        // Piece i lasts 1000 * (i + 1) ms, giving 1, 2 and 3 seconds, and its title is "曲 i"; the
        // two trailing zeros of each entry are left at 0.
        std::vector<Entry> entries;
        for (int i = 0; i < pieces; ++i) {
            entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 1000 * (i + 1)),
                               QStringLiteral("曲 %1").arg(i), 0, 0});
        }
        // mode is written into the list and becomes the play table's FileMode; 1 is plain play,
        // and adding 8 turns on repeat as RandomAndRepeatSetThePlayMode shows.
        start(writeList(QStringLiteral("list.obx"), entries, mode));
        ASSERT_EQ(jukebox().EntryCount, pieces);
    }
    OBMain& w() { return program().obMain(); }
};

// Three one-second pieces with no titles; the list is patched after writing so that start reads
// the bad position.
TEST_F(PlayFlow, ASavedPositionOutsideThePlayOrderIsReportedAtEachStep) {
    std::vector<Entry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 1000)});
    const QString list = writeList(QStringLiteral("list.obx"), entries);
    // The play state's position (bytes 18 and 19) past the play order's end.
    QFile f(list);
    // ReadWrite opens the file without truncating it, so only the two bytes at offset 18 change.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(18));
    f.write(QByteArray("\x63\x00", 2));
    f.close();
    start(list);
    // The fetch's own code, then the entry dialog's look and the title's, each refused.
    EXPECT_EQ(ui_.texts(), (QStringList{QStringLiteral("初期化されていません"),
                                        QStringLiteral("パラメータに誤りがあります"),
                                        QStringLiteral("パラメータに誤りがあります")}));
    // Every one of them carries the file-table caption.
    for (const RecordedMessage& m : ui_.messages)
        EXPECT_EQ(m.caption, QStringLiteral("ファイルテーブル"));
}

// Loading only, with no play: the file name stands in the title label while titles are off, and
// "1/3" gives the entry's place and the count. With remaining time on, the 1000 ms piece shows 00
// : 01.
TEST_F(PlayFlow, ReadingAListLoadsItsFirstEntryWithoutPlaying) {
    startOnList();
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("p0.mid"));
    EXPECT_EQ(w().Label2->text(), QStringLiteral("1/3"));
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 01"));
    EXPECT_EQ(buttons(w()), QStringLiteral("1110110"));
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [list.obx]"));
    EXPECT_TRUE(w().FileEdit->isEnabled());
    // The load sequence of the sequencer commands.
    const QString file = path(QStringLiteral("p0.mid"));
    // The full load sequence in order: close the alias, open the file as a sequencer, set
    // milliseconds, read the length, route to Mapper, then read and set the tempo at the slider's
    // 0 step.
    EXPECT_EQ(
        commands_,
        (QStringList{
            QStringLiteral("close Orbelo"),
            QStringLiteral("Open ") + file + QStringLiteral(" type Sequencer alias Orbelo"),
            QStringLiteral("set Orbelo time format milliseconds"),
            QStringLiteral("status Orbelo Length"), QStringLiteral("set Orbelo port Mapper notify"),
            QStringLiteral("status Orbelo tempo"), QStringLiteral("set Orbelo tempo 120")}));
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'\n').toStdString();
}

TEST_F(PlayFlow, PlaysThroughTheListAndStopsAtItsEnd) {
    startOnList();
    // Clearing first leaves only the commands sent by the Play click.
    commands_.clear();
    w().MMControl1->click(TB::Play);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_TRUE(w().Timer1->isActive());
    EXPECT_EQ(buttons(w()), QStringLiteral("1101111"));
    // Only the first three commands are checked, so anything the play sends after them is not
    // fixed by this test.
    EXPECT_EQ(commands_.mid(0, 3), (QStringList{QStringLiteral("play Orbelo notify"),
                                                QStringLiteral("status Orbelo tempo"),
                                                QStringLiteral("set Orbelo tempo 120")}));
    EXPECT_FALSE(w().FIleOpen->isEnabled());
    EXPECT_TRUE(w().ProgEnd->isEnabled());
    EXPECT_GT(devices_->noteOns(0), 0);

    // 1100 ms passes the end of the 1000 ms first piece; its end notice loads and plays the next
    // entry without a click.
    advance(1100); // the first piece ends: the second starts by itself
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(w().Label2->text(), QStringLiteral("2/3"));
    advance(2100);
    EXPECT_EQ(jukebox().PlayIndex, 2);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_TRUE(ui_.messages.isEmpty());

    // 3100 ms passes the end of the 3000 ms last piece; without repeat, play stops with a message
    // and entry 0 is loaded again.
    advance(3100); // the end of the list without repeat
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(jukebox().PlayIndex, 0); // the first entry loaded again, not played
    EXPECT_FALSE(w().Timer1->isActive());
    EXPECT_EQ(buttons(w()), QStringLiteral("1110110"));
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("最後まで演奏しました。"));
    EXPECT_EQ(ui_.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui_.messages[0].caption, QString());
    EXPECT_TRUE(w().FIleOpen->isEnabled());
    // Note-on counts are kept per capture device; an unchanged count after 3000 more ms shows
    // nothing sounds.
    const int notes = devices_->noteOns(0);
    advance(3000);
    EXPECT_EQ(devices_->noteOns(0), notes); // nothing plays
}

TEST_F(PlayFlow, WithRepeatPlayGoesOnAfterTheLastEntry) {
    // 1 + 8 adds the repeat bit, so after the third piece play wraps to entry 0 and keeps going
    // without a message.
    startOnList(1 + 8);
    w().MMControl1->click(TB::Play);
    advance(1100);
    advance(2100);
    advance(3100);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'\n').toStdString();
}

TEST_F(PlayFlow, TheTimeCountsDownWhilePlaying) {
    startOnList(1, 1);
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 01"));
    // After 500 ms of play the position is 500, so 185000 - 500 = 184500 ms remaining, which is
    // 184 s and shows 03 : 04.
    jukebox().SongLength = 185000; // as if the piece were longer: the display follows
    jukebox().LastShownSeconds = -1;
    w().MMControl1->click(TB::Play);
    advance(500);
    EXPECT_EQ(jukebox().SongPosition, 500);
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("03 : 04"));
}

struct StepCase {
    const char* name;
    bool playing;
    TB::Button button;
    // Reached by calling the step handler directly before any play starts.
    int startIndex; // entry loaded before the click
    int index;      // entry loaded after
    bool playsAfter;
    // Several messages are joined with '|' for the comparison.
    const char* message; // "" none
};

class StepAndBack : public PlayFlow, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepAndBack, LoadTheNeighbourAndKeepPlayingOnlyWhenPlaying) {
    const StepCase& c = GetParam();
    startOnList();
    for (int i = 0; i < c.startIndex; ++i)
        w().MMControl1_StepClick(0);
    ASSERT_EQ(jukebox().PlayIndex, c.startIndex);
    if (c.playing)
        w().MMControl1->click(TB::Play);
    // Clears the recorded messages so only those caused by the click under test are compared.
    ui_.clear();
    w().MMControl1->click(c.button);
    EXPECT_EQ(jukebox().PlayIndex, c.index);
    EXPECT_EQ(jukebox().Playing, c.playsAfter ? 1 : 0);
    EXPECT_EQ(ui_.texts().join(u'|'), QString::fromUtf8(c.message));
    // DataChanged is expected at 1 after every row, including the wrap and the refusal.
    EXPECT_EQ(jukebox().DataChanged, 1);
}

// NextOnTheLast wraps to entry 0, stops and reports the end; BackOnTheFirst stays on entry 0 and
// reports the beginning. The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, StepAndBack,
    ::testing::Values(
        StepCase{"NextWhilePlaying", true, TB::Step, 0, 1, true, ""},
        StepCase{"NextWhileStopped", false, TB::Step, 0, 1, false, ""},
        StepCase{"BackWhilePlaying", true, TB::Back, 2, 1, true, ""},
        StepCase{"NextOnTheLast", true, TB::Step, 2, 0, false, "最後まで演奏しました。"},
        StepCase{"BackOnTheFirst", false, TB::Back, 0, 0, false, "最初まで演奏しました。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayFlow, PauseWhileNotPlayingDoesNothing) {
    startOnList();
    commands_.clear();
    // Pause while stopped sends no command and leaves the loaded button pattern alone.
    w().MMControl1_PauseClick(0);
    EXPECT_TRUE(commands_.isEmpty());
    EXPECT_EQ(buttons(w()), QStringLiteral("1110110"));
}

TEST_F(PlayFlow, NoticesOfPausedOrStoppedPiecesNeverStartTheNext) {
    startOnList();
    w().MMControl1->click(TB::Play);
    advance(500);
    // While paused, the buttons differ from the loaded pattern only in the last one, and the file
    // menu stays disabled.
    w().MMControl1->click(TB::Pause);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(buttons(w()), QStringLiteral("1110111"));
    EXPECT_FALSE(w().FIleOpen->isEnabled()); // menus stay disabled while paused
    // 5000 ms of pause must not count as the piece ending; the index stays 0.
    advance(5000);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    // Play again goes on from the paused place to the end, then to the next piece.
    w().MMControl1->click(TB::Play);
    // The paused first piece had about 500 ms left, so 600 ms reaches its end and loads entry 1.
    advance(600);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    w().MMControl1->click(TB::Stop);
    // After Stop the end notice must not move on either; the 2000 ms second piece shows 00 : 02.
    advance(5000);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(w().TimmerCount->text(), QStringLiteral("00 : 02"));
    // A notice that arrives late for a piece that already stopped changes nothing.
    w().MMControl1_Done(1);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'\n').toStdString();
}

TEST_F(PlayFlow, SwitchingTheDeviceWhilePlayingGoesOnWhereItWas) {
    startOnList(1, 1);
    w().MMControl1->click(TB::Play);
    advance(400);
    const int before = devices_->noteOns(1);
    commands_.clear();
    // Device menu items run Mapper, Capture 0, Capture 1, so item 2 is port 1.
    w().MidiDevice().item(2)->trigger(); // "Capture 1"
    EXPECT_EQ(jukebox().MidiPort, 1);
    // While playing, the port change is wrapped in pause and play, so the piece continues on the
    // new device from where it was.
    EXPECT_EQ(commands_.mid(0, 3), (QStringList{QStringLiteral("Pause Orbelo notify"),
                                                QStringLiteral("set Orbelo port  1 notify"),
                                                QStringLiteral("play Orbelo notify")}));
    EXPECT_EQ(jukebox().Playing, 1);
    // 400 + 700 ms passes the single 1000 ms piece's end; with one entry and no repeat, play
    // stops.
    advance(700); // the piece ends on the new device; the port change's notice started nothing
    EXPECT_GT(devices_->noteOns(1), before);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_TRUE(w().MidiDevice().item(2)->isChecked());
    EXPECT_FALSE(w().MidiDevice().item(0)->isChecked());
    // The device in use again: only the check marks.
    commands_.clear();
    // Choosing the device already in use sends no command; only the check marks are set again.
    w().MidiDevice().item(2)->trigger();
    EXPECT_TRUE(commands_.isEmpty());
    EXPECT_TRUE(w().MidiDevice().item(2)->isChecked());
}

// Ports looked for only on demand (JACK's) are in the Device menu as it opens, each time it
// opens: the menu asks the device list before it shows.
TEST_F(PlayFlow, TheDeviceMenuAsksForPortsFoundOnDemandAsItOpens) {
    // Three capture devices, one of them listed only when the list is asked for.
    devices_ = std::make_unique<CaptureDevices>(clock_, 3);
    devices_->listLater(1);
    start();
    // Mapper plus the two devices listed from the start.
    ASSERT_EQ(w().MidiDevice().count(), 3); // Mapper, Capture 0, Capture 1
    EXPECT_EQ(devices_->looks(), 0);
    // Opening the menu asks once, adds the late port and keeps Mapper checked; the second opening
    // asks again, so two looks in all.
    emit w().Device->aboutToShow();
    ASSERT_EQ(w().MidiDevice().count(), 4);
    EXPECT_EQ(w().MidiDevice().item(3)->text(), QStringLiteral("Capture 2"));
    EXPECT_TRUE(w().MidiDevice().item(3)->isVisible());
    EXPECT_TRUE(w().MidiDevice().item(0)->isChecked());
    emit w().Device->aboutToShow();
    EXPECT_EQ(devices_->looks(), 2);
    EXPECT_EQ(w().MidiDevice().count(), 4);
}

TEST_F(PlayFlow, TheSliderScalesTheTempoAndResetPutsItBack) {
    startOnList(1, 1);
    commands_.clear();
    // Step 5 sends tempo 180, while step 0 sends 120 as in the load sequence.
    w().Temp->setValue(5);
    EXPECT_EQ(jukebox().TempoStep, 5);
    EXPECT_EQ(commands_.value(0), QStringLiteral("set Orbelo tempo 180"));
    commands_.clear();
    // Reset returns the slider to 0, and that sends tempo 120 again.
    w().Reset->trigger();
    EXPECT_EQ(w().Temp->value(), 0);
    EXPECT_EQ(jukebox().TempoStep, 0);
    EXPECT_TRUE(commands_.contains(QStringLiteral("set Orbelo tempo 120")));
}

// With no list loaded, the slider, random and repeat change neither the jukebox nor the check
// marks. Reset still puts the slider back to 0 and sends no command.
TEST_F(AppFixture, WithAnEmptyTableTheSliderAndModeMenusDoNothing) {
    start();
    OBMain& w = program().obMain();
    w.Temp->setValue(7);
    EXPECT_EQ(jukebox().TempoStep, 0);
    w.RANDAM->trigger();
    w.REPEAT->trigger();
    EXPECT_FALSE(w.RANDAM->isChecked());
    EXPECT_FALSE(w.REPEAT->isChecked());
    EXPECT_EQ(jukebox().DataChanged, 0);
    w.Reset->trigger();
    EXPECT_EQ(w.Temp->value(), 0);
    EXPECT_TRUE(commands_.isEmpty()) << commands_.join(u'\n').toStdString();
}

TEST_F(PlayFlow, RandomAndRepeatSetThePlayMode) {
    startOnList();
    // Random sets RandomMode to -1 and adds 16 to the play table's mode; repeat adds 8; the base 1
    // stays throughout.
    w().RANDAM->trigger();
    EXPECT_TRUE(w().RANDAM->isChecked());
    EXPECT_EQ(jukebox().RandomMode, -1);
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_EQ(jukebox().Stak().FileMode(), 16 + 1);
    w().REPEAT->trigger();
    EXPECT_EQ(jukebox().Stak().FileMode(), 16 + 8 + 1);
    w().RANDAM->trigger();
    EXPECT_EQ(jukebox().RandomMode, 0);
    EXPECT_EQ(jukebox().Stak().FileMode(), 8 + 1);
}

TEST_F(PlayFlow, AMissingOrBrokenPieceIsPassedOverByPlay) {
    // Entry 0 is absent and entry 1 is not MIDI; only entry 2 can be loaded.
    std::vector<Entry> entries{{path(QStringLiteral("missing.mid")), {}, 0, 0},
                               {writeFile(QStringLiteral("bad.mid"), "not midi"), {}, 0, 0},
                               {writeMidi(QStringLiteral("good.mid"), 1000), {}, 0, 0}};
    start(writeList(QStringLiteral("list.obx"), entries));
    // The failed load of entry 0 leaves the length at 0 and raises no message.
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_EQ(jukebox().SongLength, 0);
    // Play passes over both bad entries to the 1000 ms piece, again with no message.
    w().MMControl1->click(TB::Play);
    EXPECT_EQ(jukebox().PlayIndex, 2);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(jukebox().SongLength, 1000);
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'\n').toStdString();
}

TEST_F(PlayFlow, ClickingTheTitleOpensTheEntryDataOfTheLoadedEntry) {
    startOnList();
    // Steps to entry 1 so the dialog's index shows it follows the loaded entry rather than the
    // first.
    w().MMControl1_StepClick(0);
    QTest::mouseClick(w().Label1, Qt::LeftButton);
    EXPECT_TRUE(program().propaty().isVisible());
    EXPECT_EQ(program().propaty().PropIndex(), 1);
    // Hidden again so the dialog is not left open when the fixture finishes.
    program().propaty().hide();
}

TEST_F(PlayFlow, TitleDisplayFollowsTheMenu) {
    startOnList();
    EXPECT_EQ(w().Label1->text(), QStringLiteral("p0.mid"));
    // Title display sets ShowTitles to -1 and shows the entry's title instead of its file name; a
    // second trigger goes back.
    w().DispTitle->trigger();
    EXPECT_EQ(jukebox().ShowTitles, -1);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("曲 0"));
    w().DispTitle->trigger();
    EXPECT_EQ(jukebox().ShowTitles, 0);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("p0.mid"));
}

TEST_F(AppFixture, VolumeStartsTheMixerOrSaysItCannot) {
    // The mixer program's name comes from the config file and appears in the failure message.
    writeFile(QStringLiteral("config/orbelo32.conf"), "mixer=orbelo-test-mixer\n");
    start();
    OBMain& w = program().obMain();
    // Makes the recorded start of the mixer fail, so the test needs no real program.
    ui_.startSucceeds = false;
    w.Volume->trigger();
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("orbelo-test-mixerが起動できませんでした"));
    EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("ファイルテーブル"));
    EXPECT_EQ(ui_.messages[0].icon, MsgIcon::Exclamation);
}

// ---- the window shows the jukebox -----------------------------------------------------------

// Whatever state the jukebox is in, the window's buttons, menu items, check marks and labels
// are the jukebox's, whoever moved it there.
TEST_F(PlayFlow, TheWindowShowsTheJukeboxInEveryState) {
    startOnList();
    Jukebox& j = jukebox();
    auto expectShown = [&](const char* when) {
        SCOPED_TRACE(when);
        // The expected buttons, file commands and edit flag are taken from the jukebox's
        // enabledControls.
        const EnabledControls e = j.enabledControls();
        QString expected;
        for (bool on : e.buttons)
            expected += on ? u'1' : u'0';
        EXPECT_EQ(buttons(w()), expected);
        // All seven file and mode actions follow the single fileCommands flag.
        for (QAction* a : {w().FIleOpen, w().FileSave, w().FileSaveAs, w().FileCreate, w().RANDAM,
                           w().Reset, w().IDC_PARAM})
            EXPECT_EQ(a->isEnabled(), e.fileCommands) << a->objectName().toStdString();
        EXPECT_EQ(w().FileEdit->isEnabled(), e.editList);
        EXPECT_EQ(w().RANDAM->isChecked(), j.RandomMode != 0);
        EXPECT_EQ(w().REPEAT->isChecked(), j.RepeatMode != 0);
        EXPECT_EQ(w().TimeForm->isChecked(), j.remainingTime());
        EXPECT_EQ(w().DispTitle->isChecked(), j.ShowTitles != 0);
        EXPECT_EQ(w().Label1->text(), j.titleText());
        EXPECT_EQ(w().Label2->text(), j.placeText());
        EXPECT_EQ(w().TimmerCount->text(), j.timeText());
        EXPECT_EQ(w().Temp->value(), j.tempoSlider());
        EXPECT_EQ(w().windowTitle(), j.caption());
    };
    // SCOPED_TRACE labels each failure with the stage name passed in.
    expectShown("loaded");
    j.toggleRepeat();
    j.setShowTitles(true);
    j.setTempoSlider(4);
    expectShown("modes set by the jukebox");
    j.play();
    advance(1000);
    expectShown("playing");
    j.pause();
    expectShown("paused");
    j.step();
    expectShown("next entry");
    j.setRemainingTime(false);
    j.ShowTime();
    expectShown("elapsed time");
}

} // namespace
} // namespace orbelo::app::test
