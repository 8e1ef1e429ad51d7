// A jukebox goes on: an entry whose file was moved, cannot be read or is no MIDI file is
// passed over while the list plays, and marked (not announced in a box) in the title label.
// And the main window's controls as a screen reader and the keyboard meet them.

#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "desktop/DesktopIntegration.h"
#include "desktop/Mpris.h"
#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "toolkit/ElidedLabel.h"
#include "toolkit/TransportBar.h"
#include "windows/HelpViewer.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orbelo::app::test {
namespace {

using TB = TransportBar;

class PlayOn : public AppFixture {
protected:
    // Five pieces of one second; `broken` names what is wrong with some of them.
    void startOnList(const std::map<int, QString>& broken, qint16 mode = 1) {
        // Each entry is written as a real one-second MIDI file before the list is written, so the
        // list names files that exist; breaking some of them happens only afterwards.
        std::vector<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 1000)});
        const QString list = writeList(QStringLiteral("list.obx"), entries, mode);
        // Every broken entry's file is removed first, so "missing" needs no branch of its own; any
        // other `how` not matched below also leaves the entry missing.
        for (const auto& [i, how] : broken) {
            const QString p = path(QStringLiteral("p%1.mid").arg(i));
            QFile::remove(p);
            // An ASSERT failing inside this helper returns only from startOnList, so the test body
            // still runs after a failed mkfifo.
            if (how == u"text")
                writeFile(QStringLiteral("p%1.mid").arg(i), "a text, no MIDI file");
            else if (how == u"fifo")
                ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
            else if (how == u"folder")
                QDir().mkpath(p);
        }
        start(list);
        desktop_ = std::make_unique<DesktopIntegration>(jukebox(), false);
    }
    // desktop_ was built from jukebox(), so it is released before the fixture's own teardown runs.
    void TearDown() override {
        desktop_.reset();
        AppFixture::TearDown();
    }
    OBMain& w() { return program().obMain(); }
    QString status() { return desktop_->player().playbackStatus(); }
    // The entries that started playing, in order.
    QStringList played() {
        QStringList out;
        const QString open = QStringLiteral("Open ");
        QString last;
        for (const QString& c : commands_) {
            if (c.startsWith(open))
                last = QFileInfo(c.mid(open.size()).section(u' ', 0, 0)).fileName();
            if (c == u"play Orbelo notify" && !last.isEmpty())
                out.append(last);
        }
        return out;
    }
    std::unique_ptr<DesktopIntegration> desktop_;
};

TEST_F(PlayOn, AListWithBadEntriesPlaysThroughToItsEnd) {
    startOnList(
        {{1, QStringLiteral("missing")}, {2, QStringLiteral("text")}, {3, QStringLiteral("fifo")}});
    w().MMControl1->click(TB::Play);
    // Five one-second pieces need at most five steps of 1000 ms; the bound of 12 only stops a list
    // that never ends.
    for (int i = 0; i < 12 && jukebox().Playing == 1; ++i)
        advance(1000);
    // p1 (missing), p2 (text) and p3 (fifo) never reach the play notification, so only the two
    // intact entries appear. On failure the whole command log is printed.
    EXPECT_EQ(played(), (QStringList{QStringLiteral("p0.mid"), QStringLiteral("p4.mid")}))
        << commands_.join(u'\n').toStdString();
    // The end of the list, as always: one message, the first entry loaded, nothing plays.
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("最後まで演奏しました。")});
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
}

// `name` becomes the instance's suffix, `how` picks the breakage in startOnList, and `why` is the
// reason text expected in the title label's tooltip.
struct Broken {
    const char* name;
    const char* how;
    const char* why;
};

class StoppedOnABadEntry : public PlayOn, public ::testing::WithParamInterface<Broken> {};

TEST_P(StoppedOnABadEntry, ShowsTheNoticeStaysStoppedAndPlayGoesOn) {
    const Broken& b = GetParam();
    startOnList({{1, QString::fromLatin1(b.how)}});
    // Stepping from the stopped state loads entry 1 without playing it, so the broken entry is met
    // while nothing sounds.
    w().MMControl1_StepClick(0); // stopped: entry 1 is loaded, marked, and nothing plays
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("× p1.mid"));
    // The tooltip is the file name, a line break, the reason, ": " and the full path. For Missing
    // that is "p1.mid", then the row's reason, then ": " and path("p1.mid").
    EXPECT_EQ(w().Label1->toolTip(), QStringLiteral("p1.mid\n") + QString::fromUtf8(b.why) +
                                         QStringLiteral(": ") + path(QStringLiteral("p1.mid")));
    EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.texts().join(u'\n').toStdString();
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    // Play goes on with the next entry that opens.
    commands_.clear();
    w().MMControl1->click(TB::Play);
    EXPECT_EQ(jukebox().PlayIndex, 2);
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_EQ(w().Label1->text(), QStringLiteral("p2.mid"));
    EXPECT_EQ(played(), QStringList{QStringLiteral("p2.mid")});
    // The jukebox fields are checked right after the click, the desktop status only after
    // settle().
    settle();
    EXPECT_EQ(status(), QStringLiteral("Playing"));
}

// Instances are named from `name`, e.g.
// Table/StoppedOnABadEntry.ShowsTheNoticeStaysStoppedAndPlayGoesOn/Fifo. Fifo and Folder expect
// the same reason text.
INSTANTIATE_TEST_SUITE_P(Table, StoppedOnABadEntry,
                         ::testing::Values(Broken{"Missing", "missing", "見つかりません"},
                                           Broken{"Fifo", "fifo", "読めません"},
                                           Broken{"Folder", "folder", "読めません"},
                                           Broken{"NotMidi", "text",
                                                  "MIDI ファイルではありません"}),
                         [](const auto& info) { return std::string(info.param.name); });

// All five files are removed, so Play finds no entry that opens. It is expected to show
// kNothingPlayable once, stay stopped and leave the title label marked with "× ".
TEST_F(PlayOn, NothingPlayableWithRepeatStopsInsteadOfGoingRound) {
    std::map<int, QString> all;
    for (int i = 0; i < 5; ++i)
        all[i] = QStringLiteral("missing");
    startOnList(all, 1 + 8);
    w().MMControl1->click(TB::Play);
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(ui_.texts(), QStringList{kNothingPlayable});
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(w().Label1->text().startsWith(QStringLiteral("× ")));
}

// ---- the main window for a screen reader and the keyboard -----------------------------------

TEST_F(AppFixture, EveryMainWindowControlHasANameInTheInterfaceLanguage) {
    start();
    OBMain& w = program().obMain();
    // Each transport button and the tempo control is paired with the text that both its accessible
    // name and its tooltip must equal.
    const std::pair<QWidget*, const char*> named[] = {
        {w.MMControl1->button(TB::Prev), "前へ（機能なし）"},
        {w.MMControl1->button(TB::Next), "次へ（機能なし）"},
        {w.MMControl1->button(TB::Play), "再生"},
        {w.MMControl1->button(TB::Pause), "一時停止"},
        {w.MMControl1->button(TB::Back), "前の曲"},
        {w.MMControl1->button(TB::Step), "次の曲"},
        {w.MMControl1->button(TB::Stop), "停止"},
        {w.Temp, "テンポ"},
    };
    for (const auto& [widget, name] : named) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(name));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(name));
    }
}

// The three labels are heard as what they show, with what they are as their description.
TEST_F(PlayOn, TheLabelsAreHeardAsWhatTheyShow) {
    // A duration of 76000 ms is 76 s, which the time label below is expected to show as "01 : 16".
    writeList(QStringLiteral("list.obx"),
              {{writeMidi(QStringLiteral("a.mid"), 76000), QStringLiteral("インヴェンション第1番")},
               {writeMidi(QStringLiteral("b.mid"), 3000), QStringLiteral("ジムノペディ第1番")}});
    start(path(QStringLiteral("list.obx")));
    // After DispTitle, Label1 is expected to show the entry's title rather than its file name.
    w().DispTitle->trigger();
    // Joins the accessible Name and Description with '|' so one comparison checks both.
    auto heard = [](QWidget* label) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        return a->text(QAccessible::Name) + u'|' + a->text(QAccessible::Description);
    };
    EXPECT_EQ(heard(w().TimmerCount), QStringLiteral("01 : 16|時間"));
    EXPECT_EQ(heard(w().Label1), QStringLiteral("インヴェンション第1番|曲名"));
    // The position reads as index plus one over the entry count; one step later it becomes "2/2".
    EXPECT_EQ(heard(w().Label2), QStringLiteral("1/2|演奏順の位置"));
    w().MMControl1_StepClick(0);
    EXPECT_EQ(heard(w().Label1), QStringLiteral("ジムノペディ第1番|曲名"));
    EXPECT_EQ(heard(w().Label2), QStringLiteral("2/2|演奏順の位置"));
}

// Whatever a screen reader can move to in any window says what it is.
TEST_F(AppFixture, EveryControlAKeyboardReachesHasAName) {
    start();
    Program& p = program();
    for (QWidget* window : std::initializer_list<QWidget*>{&p.obMain(), &p.fileApp(), &p.obOption(),
                                                           &p.propaty(), &p.orbVersion()}) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Skipped are widgets that take no focus, hidden ones, and those whose top-level
            // window is not the one being checked.
            if (w->focusPolicy() == Qt::NoFocus || w->isHidden() || w->window() != window)
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // On failure, names the window, the widget and its class.
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << window->objectName().toStdString() << " / " << w->objectName().toStdString()
                << " (" << w->metaObject()->className() << ")";
        }
    }
}

TEST_F(AppFixture, AltDAndAltHOpenTheirMenusAndF1TheHelpContents) {
    start();
    OBMain& w = program().obMain();
    // Alt shortcuts reach the menu bar only in the active window, so the test waits for activation
    // and stops if it never comes.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const std::pair<Qt::Key, QMenu*> menus[] = {{Qt::Key_D, w.Device}, {Qt::Key_H, w.Help}};
    for (const auto& [key, menu] : menus) {
        QTest::keyClick(&w, key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000))
            << menu->title().toStdString();
        // Each menu is hidden and the menu bar's active action cleared, so the next Alt key starts
        // from a closed menu bar.
        menu->hide();
        w.menuBar()->setActiveAction(nullptr);
    }
    // The Device title carries a "(D)" marker, while the Help title has none, yet Alt+H is
    // expected to open it.
    EXPECT_EQ(w.Device->title(), QStringLiteral("ﾃﾞﾊﾞｲｽ(D)"));
    EXPECT_EQ(w.Help->title(), QStringLiteral("ﾍﾙﾌﾟ"));
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_TRUE(program().helpViewer().isVisible());
    program().helpViewer().close();
}

TEST_F(AppFixture, ALongTitleIsCutWithAnEllipsisAndWholeInItsTooltip) {
    const QString title = QStringLiteral("交響曲第9番 ニ短調 作品125「合唱付き」第4楽章 プレスト");
    const QString list =
        writeList(QStringLiteral("l.obx"), {{writeMidi(QStringLiteral("n.mid"), 1000), title}});
    start(list);
    OBMain& w = program().obMain();
    w.DispTitle->trigger();
    // The cast relies on Label1 being an ElidedLabel.
    auto* label = static_cast<ElidedLabel*>(w.Label1);
    EXPECT_EQ(label->text(), title);
    EXPECT_EQ(label->toolTip(), title);
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…")))
        << label->shownText().toStdString();
    // The drawn text must end in "…" and be no wider than the label's contents rectangle, while
    // text() and the tooltip keep the whole title.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()),
              label->contentsRect().width());
}

} // namespace
} // namespace orbelo::app::test
