// The toolkit layer: number reading and formatting, twips, menu item arrays, the transport
// bar.

#include "toolkit/Toolkit.h"
#include "QtPrinters.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Numbers.h"
#include "toolkit/TransportBar.h"
#include "toolkit/Twips.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace orbelo::app {
namespace {

struct ReadCase {
    const char* text;
    qint16 expected;
    bool overflow;
};

class NumberReading : public ::testing::TestWithParam<ReadCase> {};

// Each row starts from a false flag, so a wrong true shows that ReadInt16 raised it. The input
// text is streamed into the failure message to name the failing row.
TEST_P(NumberReading, ReadsTheLeadingNumberInto16Bits) {
    const ReadCase& c = GetParam();
    bool overflow = false;
    EXPECT_EQ(ReadInt16(QString::fromUtf8(c.text), &overflow), c.expected) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
}

// The rows pin these rules. Reading stops at the first character that cannot continue a number
// ("7abc" gives 7, "12,5" gives 12). Blanks inside are skipped ("1 2 3" gives 123, "- 5" gives
// -5). Halves round to the even neighbour ("2.5" gives 2, "3.5" gives 4). &H and &O read hex and
// octal up to the first bad digit ("&O19" gives 1). Anything past the 16-bit range clamps to 32767
// or -32768 and sets the flag, so "32767.5" rounds to 32768 and clamps.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberReading,
    ::testing::Values(
        ReadCase{"7abc", 7, false}, ReadCase{"abc", 0, false}, ReadCase{"", 0, false},
        ReadCase{"2.5", 2, false}, ReadCase{"3.5", 4, false}, ReadCase{"-2.5", -2, false},
        ReadCase{"0.5", 0, false}, ReadCase{"1.5", 2, false}, ReadCase{"&H10", 16, false},
        ReadCase{"&h1f", 31, false}, ReadCase{"&O17", 15, false}, ReadCase{"&O19", 1, false},
        ReadCase{"&Hxyz", 0, false}, ReadCase{"  12", 12, false}, ReadCase{"1 2 3", 123, false},
        ReadCase{"- 5", -5, false}, ReadCase{"+8", 8, false}, ReadCase{"1e3", 1000, false},
        ReadCase{"1.5E+2x", 150, false}, ReadCase{"2e", 2, false}, ReadCase{".5", 0, false},
        ReadCase{"-.", 0, false}, ReadCase{"32767", 32767, false}, ReadCase{"32768", 32767, true},
        ReadCase{"-32768", -32768, false}, ReadCase{"-40000", -32768, true},
        ReadCase{"32767.5", 32767, true}, ReadCase{"1e400", 32767, true},
        ReadCase{"12,5", 12, false}));

// One row for FormatNumber: the value, the pattern it is formatted with and the exact string
// expected back.
struct FormatCase {
    qint64 value;
    const char* pattern;
    const char* expected;
};

class NumberFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatting, FollowsThePattern) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.pattern)),
              QString::fromLatin1(c.expected));
}

// A "0" in the pattern pads to at least that many digits, while "#" adds no padding, so zero under
// "###" comes out empty. A value wider than the pattern keeps all its digits (100 under "00" gives
// "100"), and the minus sign goes ahead of the padding (-3 gives "-03").
INSTANTIATE_TEST_SUITE_P(Table, NumberFormatting,
                         ::testing::Values(FormatCase{0, "0", "0"}, FormatCase{7, "0", "7"},
                                           FormatCase{0, "00", "00"}, FormatCase{5, "00", "05"},
                                           FormatCase{59, "00", "59"}, FormatCase{100, "00", "100"},
                                           FormatCase{0, "###", ""}, FormatCase{3, "###", "3"},
                                           FormatCase{1234, "###", "1234"},
                                           FormatCase{-3, "00", "-03"}));

// The blank takes the place a minus sign would take, so every result starts with one sign
// character.
TEST(JoinNumber, PutsABlankBeforeZeroAndPositiveNumbers) {
    EXPECT_EQ(JoinNumber(120), QStringLiteral(" 120"));
    EXPECT_EQ(JoinNumber(0), QStringLiteral(" 0"));
    EXPECT_EQ(JoinNumber(-3), QStringLiteral("-3"));
}

// An inch is 1440 twips, so pixels are twips times dpi over 1440. 4512 at 96 dpi is 300.8 and the
// expected 301 shows rounding to nearest; at 144 dpi it is 451.2, giving 451.
TEST(Twips, ScaleWithTheLogicalDpi) {
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(TwipsToPixels(15, 96), 1);
    EXPECT_EQ(TwipsToPixels(4512, 96), 301);
    EXPECT_EQ(TwipsToPixels(4512, 144), 451);
}

// Only the last path segment counts: "/a.b/list" still gets ".OBX" despite the dot in the folder,
// and an existing extension is kept even when its case differs. FilterList takes a string of
// description|pattern pairs and returns only the descriptions.
TEST(DefaultExtension, IsAddedOnlyToANameWithoutExtension) {
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a/list"), QStringLiteral(".OBX")),
              QStringLiteral("/a/list.OBX"));
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a/list.obx"), QStringLiteral(".OBX")),
              QStringLiteral("/a/list.obx"));
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a.b/list"), QStringLiteral(".OBX")),
              QStringLiteral("/a.b/list.OBX"));
    EXPECT_EQ(FilterList(QStringLiteral("Orbelo (*.obx)|*.obx|All(*.*)|*.*")),
              (QStringList{QStringLiteral("Orbelo (*.obx)"), QStringLiteral("All(*.*)")}));
}

// The existing "item 0" becomes index 0. Each load(n) inserts right after the last item, so items
// stay together between "before" and "after". The handler gets the index of the triggered item,
// and unloadAll removes the loaded items but keeps index 0, leaving one item and three actions.
TEST(MenuArray, CreatesItemsAfterTheLastAndCallsTheHandlerWithTheIndex) {
    QMenu menu;
    menu.addAction(QStringLiteral("before"));
    QAction* first = menu.addAction(QStringLiteral("item 0"));
    QAction* after = menu.addAction(QStringLiteral("after"));
    std::vector<int> calls;
    MenuArray items(&menu, first, [&](int i) { calls.push_back(i); });
    items.load(1)->setText(QStringLiteral("item 1"));
    items.load(2)->setText(QStringLiteral("item 2"));
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[1], first);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("item 1"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("item 2"));
    EXPECT_EQ(actions[4], after);
    items.item(2)->trigger();
    items.item(0)->trigger();
    EXPECT_EQ(calls, (std::vector<int>{2, 0}));
    items.unloadAll();
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(menu.actions().size(), 3);
}

TEST(TransportBar, HasSevenButtonsInOrderAllDisabledAtFirst) {
    TransportBar bar;
    const char* names[] = {"Prev", "Next", "Play", "Pause", "Back", "Step", "Stop"};
    // Names are checked by enum value, so the enum order must match the names array; every button
    // starts disabled.
    for (int b = 0; b < TransportBar::ButtonCount; ++b) {
        EXPECT_EQ(bar.button(static_cast<TransportBar::Button>(b))->objectName(),
                  QString::fromLatin1(names[b]));
        EXPECT_FALSE(bar.buttonEnabled(static_cast<TransportBar::Button>(b)));
    }
    // Buttons are laid out left to right in that order.
    bar.resize(350, 30);
    bar.show();
    for (int b = 1; b < TransportBar::ButtonCount; ++b)
        EXPECT_LT(bar.button(static_cast<TransportBar::Button>(b - 1))->x(),
                  bar.button(static_cast<TransportBar::Button>(b))->x());
}

TEST(TransportBar, ClicksOnlyEnabledButtonsAndQueuesNotices) {
    TransportBar bar;
    int plays = 0;
    // PlayClick passes its cancel flag by reference, and it reaches the slot as 0.
    QObject::connect(&bar, &TransportBar::PlayClick, [&](qint16& cancel) {
        EXPECT_EQ(cancel, 0);
        ++plays;
    });
    // A click on a disabled button emits nothing, so plays stays 0 until Play is enabled.
    bar.click(TransportBar::Play);
    EXPECT_EQ(plays, 0);
    bar.setButtonEnabled(TransportBar::Play, true);
    bar.click(TransportBar::Play);
    EXPECT_EQ(plays, 1);

    QSignalSpy done(&bar, &TransportBar::Done);
    bar.postNotice(1);
    EXPECT_EQ(done.count(), 0); // queued, not delivered inside the call
    // Delivering posted events is what emits Done, carrying the value given to postNotice.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), 1);
}

} // namespace
} // namespace orbelo::app

namespace {
// Where the dialog goes, for a main window at `mainAt` (fractions of the screen's free area).
struct Placement {
    // Test name, also used as the instance suffix by the name generator below.
    const char* name;
    // 0 puts the main window at the left or top edge of the free area, 1 at the right or bottom
    // edge where its 300x60 size just fits.
    QPointF mainAt;
    orbelo::app::Beside where;
    bool flipped; // no room on the named side: on the other one
};
class DialogPlacement : public testing::TestWithParam<Placement> {};
} // namespace

// Where the main window is when the dialog is shown counts, not where it was before; a dialog
// that would leave the screen is put on the other side.
TEST_P(DialogPlacement, NextToTheMainWindowAndOnTheScreen) {
    const Placement& c = GetParam();
    // The main window is shown first so it has a native window and a frame before it is moved.
    QWidget main;
    main.resize(300, 60);
    main.move(0, 0);
    main.show();
    QWidget dialog(nullptr, Qt::Window);
    dialog.resize(200, 150);
    const QRect avail = main.screen()->availableGeometry();
    main.move(avail.left() + int(c.mainAt.x() * (avail.width() - 300)),
              avail.top() + int(c.mainAt.y() * (avail.height() - 60)));
    const QRect f = main.frameGeometry();
    // The dialog's outer size is taken as its client size plus the main window's frame margins,
    // assuming both get the same decoration.
    const QSize size = dialog.size() + (f.size() - main.geometry().size());
    orbelo::app::ShowBeside(&dialog, &main, c.where);
    QPoint expected;
    // QRect bottom() and right() are inclusive, so +1 is the first free pixel. The flipped case
    // puts the dialog's whole outer size above or to the left of the main frame.
    if (c.where == orbelo::app::Beside::Below)
        expected = c.flipped ? QPoint(f.left(), f.top() - size.height())
                             : QPoint(f.left(), f.bottom() + 1);
    else
        expected =
            c.flipped ? QPoint(f.left() - size.width(), f.top()) : QPoint(f.right() + 1, f.top());
    EXPECT_EQ(dialog.pos(), expected);
    EXPECT_TRUE(avail.contains(QRect(dialog.pos(), size)));
    EXPECT_TRUE(dialog.isVisible());
    // The dialog is made transient for the main window.
    EXPECT_EQ(dialog.windowHandle()->transientParent(), main.windowHandle());
    // Shown again while it is on screen, it stays where it is.
    const QPoint was = dialog.pos();
    // Moving the main window by (-10,-10) before the second call shows that the dialog already on
    // screen is not placed again.
    main.move(main.pos() + QPoint(-10, -10));
    orbelo::app::ShowBeside(&dialog, &main, c.where);
    EXPECT_EQ(dialog.pos(), was);
}

// The fourth argument names each instance after its row, e.g.
// Table/DialogPlacement.NextToTheMainWindowAndOnTheScreen/Below.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogPlacement,
    testing::Values(Placement{"Below", {0.3, 0.3}, orbelo::app::Beside::Below, false},
                    Placement{"Right", {0.3, 0.3}, orbelo::app::Beside::Right, false},
                    Placement{"AboveAtTheBottom", {0.3, 1.0}, orbelo::app::Beside::Below, true},
                    Placement{"LeftAtTheRightEdge", {1.0, 0.3}, orbelo::app::Beside::Right, true}),
    [](const auto& info) { return std::string(info.param.name); });
