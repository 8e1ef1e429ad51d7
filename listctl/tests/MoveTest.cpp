// Drag-to-move driven by mouse presses, moves and releases: the caret, the state machine, the
// four move events with the list's contents at each, and the cases where nothing moves.

#include "TestHelpers.h"

#include <QMouseEvent>

using namespace orbelo::listctl;
using orbelo::listctl::testing::settle;
using orbelo::listctl::testing::shownList;
using orbelo::listctl::testing::styleName;

namespace {

// Builds a mouse event and delivers it straight to the viewport with sendEvent, so the list has
// handled it by the time this returns. A move names no button; a press or release names the left
// button, and buttons gives what is held after the event.
void mouse(RowluxList& l, QEvent::Type type, QPoint p, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = {}) {
    QWidget* w = l.listViewport();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}
void press(RowluxList& l, QPoint p, Qt::KeyboardModifiers mods = {}) {
    mouse(l, QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
}
void moveTo(RowluxList& l, QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
    mouse(l, QEvent::MouseMove, p, held);
}
void release(RowluxList& l, QPoint p) {
    mouse(l, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// Reads the texts through List() one index at a time and gives a snapshot such as "[a b c]" that
// handlers can take in the middle of a move.
QString contents(const RowluxList& l) {
    QStringList t;
    for (int i = 0; i < l.ListCount(); ++i)
        t << l.List(short(i));
    return "[" + t.join(' ') + "]";
}

// Every event of the list, with the list's contents at move events.
struct Recorder {
    QStringList log;
    // Move entries record the contents at the moment each event fires, which shows when the list
    // is emptied and refilled.
    explicit Recorder(RowluxList& l) {
        RowluxList* p = &l;
        QObject::connect(p, &RowluxList::MoveListRemove, [this, p](int i) {
            log << QString("remove %1 %2").arg(i).arg(contents(*p));
        });
        QObject::connect(p, &RowluxList::MoveListStart, [this, p](int n, int m, int pos) {
            log << QString("start %1 %2 %3 %4").arg(n).arg(m).arg(pos).arg(contents(*p));
        });
        QObject::connect(p, &RowluxList::MoveListAppend, [this, p](int i) {
            log << QString("append %1 %2").arg(i).arg(contents(*p));
        });
        QObject::connect(p, &RowluxList::MoveListInsert, [this, p](int pos, int i) {
            log << QString("insert %1 %2 %3").arg(pos).arg(i).arg(contents(*p));
        });
        QObject::connect(p, &RowluxList::MouseUp,
                         [this](short, short, int, int) { log << "mouseup"; });
        QObject::connect(p, &RowluxList::Click, [this] { log << "click"; });
        QObject::connect(p, &RowluxList::MouseMove,
                         [this](short, short, int, int) { log << "mousemove"; });
    }
    // Drops the mouse and click entries and keeps only the four move events.
    QStringList moveEvents() const {
        QStringList out;
        for (const QString& s : log)
            if (!s.startsWith("mouse") && s != "click")
                out << s;
        return out;
    }
};

// Turns ListItemMove on before adding the items, then settles so ItemRect gives laid-out
// positions.
std::unique_ptr<RowluxList> movableList(short multiSelect, const QStringList& items) {
    auto l = shownList(multiSelect);
    l->SetListItemMove(true);
    for (const QString& s : items)
        l->AddItem(s);
    settle();
    return l;
}

QPoint at(const RowluxList& l, int index) {
    return l.ItemRect(index).center();
}

} // namespace

class MoveStyles : public ::testing::TestWithParam<short> {};

// b (1) is selected beforehand and the press on d (3) adds it. Both removes fire with the list
// still full. Start comes with the list empty and arguments 3, 2, 2: three items kept, two moved,
// drop place 2 (where e sits among a, c, e). The kept items are then appended by their old index,
// and the moved ones are inserted at 2 from the last upward, so d goes in first and b goes in
// before it.
TEST_P(MoveStyles, SelectedItemsMoveBeforeTheDropItemWithEventsInOrder) {
    const short style = GetParam();
    auto l = movableList(style, {"a", "b", "c", "d", "e"});
    for (short i = 0; i < 5; ++i) {
        l->SetItemFont(i, i);
        l->SetItemColor(i, short(10 + i));
        l->SetItemData(i, 100 + i);
    }
    l->SetSelected(1, true);
    Recorder rec(*l);
    // The press on d adds it to the selection (a click toggles, Ctrl+click in the extended
    // style), then the drag starts at the first move and the release lands on e.
    press(*l, at(*l, 3), style == 2 ? Qt::ControlModifier : Qt::NoModifier);
    moveTo(*l, at(*l, 4));
    EXPECT_TRUE(l->isDragging());
    release(*l, at(*l, 4));
    EXPECT_EQ(rec.log, (QStringList{
                           "remove 1 [a b c d e]",
                           "remove 3 [a b c d e]",
                           "start 3 2 2 []",
                           "append 0 [a]",
                           "append 2 [a c]",
                           "append 4 [a c e]",
                           "insert 2 3 [a c d e]",
                           "insert 2 1 [a c b d e]",
                           "mouseup",
                           "click",
                       }));
    settle();
    EXPECT_EQ(contents(*l), "[a c b d e]");
    // oldIndex[i] is the original index of the item now at i: a c b d e came from 0 2 1 3 4. Font
    // and colour follow their item, item data goes back to 0, and every selection is cleared.
    const short oldIndex[] = {0, 2, 1, 3, 4};
    for (short i = 0; i < 5; ++i) {
        EXPECT_EQ(l->ItemData(i), 0);
        EXPECT_EQ(l->ItemFont(i), oldIndex[i]);
        EXPECT_EQ(l->ItemColor(i), 10 + oldIndex[i]);
        EXPECT_FALSE(l->Selected(i));
    }
    EXPECT_EQ(l->SelCount(), 0);
    EXPECT_FALSE(l->isDragging());
    EXPECT_FALSE(l->isPressed());
    EXPECT_EQ(l->caretItem(), -1);
    EXPECT_FALSE(l->isCaretVisible());
    EXPECT_EQ(l->ItemTexts(), (QList<QString>{"a", "c", "b", "d", "e"}));
}

// The pointer passes over item 2 before the release on 0, yet only one start comes, with 4 kept, 1
// moved and drop place 0; the final insert puts 4 at the front.
TEST_P(MoveStyles, LastItemMovesToTheTop) {
    auto l = movableList(GetParam(), {"0", "1", "2", "3", "4"});
    Recorder rec(*l);
    press(*l, at(*l, 4), GetParam() == 2 ? Qt::ControlModifier : Qt::NoModifier);
    moveTo(*l, at(*l, 2));
    moveTo(*l, at(*l, 0));
    release(*l, at(*l, 0));
    EXPECT_EQ(rec.moveEvents(), (QStringList{"remove 4 [0 1 2 3 4]", "start 4 1 0 []",
                                             "append 0 [0]", "append 1 [0 1]", "append 2 [0 1 2]",
                                             "append 3 [0 1 2 3]", "insert 0 4 [4 0 1 2 3]"}));
    EXPECT_FALSE(rec.log.contains("mousemove")); // no stock move event during a drag
}

// MoveSelectedItems(4) runs the move without the mouse, with b and d selected. args records
// appends 0, 2, 4 and then inserts (2, 3) and (2, 1). The sorted list must end in the same
// unsorted order a c b d e. d, given colour 9, keeps colour 9 and font 1 but loses its data.
TEST_P(MoveStyles, SameResultWhenNoHandlerLooksAtTheListAndInASortedList) {
    for (bool sorted : {false, true}) {
        auto l = shownList(GetParam(), sorted);
        l->SetListItemMove(true);
        for (const char* s : {"a", "b", "c", "d", "e"})
            l->AddItem(s, 1, 3);
        l->SetItemColor(3, 9);
        l->SetItemData(3, 5);
        l->SetSelected(1, true);
        l->SetSelected(3, true);
        QList<int> args;
        QObject::connect(l.get(), &RowluxList::MoveListAppend, [&](int i) { args << i; });
        QObject::connect(l.get(), &RowluxList::MoveListInsert,
                         [&](int p, int i) { args << p << i; });
        l->MoveSelectedItems(4);
        EXPECT_EQ(args, (QList<int>{0, 2, 4, 2, 3, 2, 1})) << "sorted " << sorted;
        EXPECT_EQ(l->ListCount(), 5);
        EXPECT_EQ(contents(*l), "[a c b d e]") << "sorted " << sorted;
        EXPECT_EQ(l->ItemColor(3), 9);
        EXPECT_EQ(l->ItemFont(3), 1);
        EXPECT_EQ(l->ItemData(3), 0);
        EXPECT_EQ(l->SelCount(), 0);
        EXPECT_EQ(l->ItemTexts(), (QList<QString>{"a", "c", "b", "d", "e"}));
        settle();
        // After settling, the view must agree with the store: the centre of row 2 maps back to
        // index 2.
        EXPECT_EQ(l->ItemFromPoint(at(*l, 2)), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Move, MoveStyles, ::testing::Values(short(1), short(2)),
                         [](const auto& info) { return styleName(info.param); });

TEST(Move, CaretFollowsThePointerOverItemsOnly) {
    auto l = movableList(1, {"a", "b", "c"});
    QList<int> moves;
    QObject::connect(l.get(), &RowluxList::MouseMove,
                     [&](short, short, int, int y) { moves << y; });
    moveTo(*l, at(*l, 0), Qt::NoButton); // hovering: the list's own handling, the stock event
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(l->SelCount(), 0);
    const QPoint p = at(*l, 1);
    press(*l, p);
    EXPECT_TRUE(l->Selected(1));
    EXPECT_TRUE(l->isPressed());
    EXPECT_FALSE(l->isDragging());
    EXPECT_FALSE(l->isCaretVisible());
    moveTo(*l, p + QPoint(1, 0)); // a single pixel starts the drag
    EXPECT_TRUE(l->isDragging());
    EXPECT_EQ(l->caretItem(), 1);
    EXPECT_TRUE(l->isCaretVisible());
    // The caret is a bar two pixels high across the top of the item under the pointer.
    EXPECT_EQ(l->caretGeometry(),
              QRect(l->ItemRect(1).topLeft(), QSize(l->ItemRect(1).width(), 2)));
    moveTo(*l, QPoint(5, l->ItemRect(2).bottom() + 20)); // below the last item
    EXPECT_EQ(l->caretItem(), -1);
    EXPECT_FALSE(l->isCaretVisible());
    moveTo(*l, at(*l, 2));
    EXPECT_EQ(l->caretItem(), 2);
    EXPECT_TRUE(l->isCaretVisible());
    EXPECT_EQ(l->caretGeometry().topLeft(), l->ItemRect(2).topLeft());
    // moves is still 1, so no MouseMove was raised by any move during the drag.
    EXPECT_EQ(moves.size(), 1);
    release(*l, at(*l, 0)); // the release point decides: b, selected by the press, goes first
    EXPECT_FALSE(l->isCaretVisible());
    EXPECT_FALSE(l->isDragging());
    EXPECT_EQ(contents(*l), "[b a c]");
}

struct NoMoveCase {
    const char* what;
    short style;
    QList<short> selected;
    // Uses the same coding as path.
    int pressItem;
    QList<int> path; // items the pointer passes, -1 below the items, -2 outside the list
    int releaseItem; // same coding
    // The ListItemMove value set for this case.
    bool itemMove;
};

void PrintTo(const NoMoveCase& c, std::ostream* os) {
    *os << c.what;
}

class NoMove : public ::testing::TestWithParam<NoMoveCase> {};

// In every case no move event fires, the contents stay a to e, dragging ends and MouseUp still
// arrives. The caret is expected to show only when item move is on and the pointer moved.
TEST_P(NoMove, NothingMovesAndNoEventIsRaised) {
    const NoMoveCase& c = GetParam();
    auto l = movableList(c.style, {"a", "b", "c", "d", "e"});
    l->SetListItemMove(c.itemMove);
    for (short i : c.selected)
        l->SetSelected(i, true);
    // -1 becomes a point 30 pixels below the last item and -2 a point above and to the left of the
    // viewport; any other value is an item centre.
    auto point = [&](int item) {
        if (item == -1)
            return QPoint(5, l->ItemRect(4).bottom() + 30);
        if (item == -2)
            return QPoint(-20, -20);
        return at(*l, item);
    };
    Recorder rec(*l);
    bool caretSeen = false;
    press(*l, point(c.pressItem));
    for (int item : c.path) {
        moveTo(*l, point(item));
        caretSeen = caretSeen || l->isCaretVisible();
    }
    release(*l, point(c.releaseItem));
    EXPECT_TRUE(rec.moveEvents().isEmpty()) << rec.moveEvents().join(", ").toStdString();
    EXPECT_EQ(contents(*l), "[a b c d e]");
    EXPECT_EQ(caretSeen, c.itemMove && !c.path.isEmpty());
    EXPECT_FALSE(l->isDragging());
    EXPECT_TRUE(rec.log.contains("mouseup"));
}

// In every_item_selected the press on 3 adds it to 0, 1, 2 and 4, so all five items are selected.
// The other rows release on a selected item, on the pressed item, below the items or outside the
// list, or press and release without moving, and each must leave the list unchanged.
INSTANTIATE_TEST_SUITE_P(
    Move, NoMove,
    ::testing::Values(NoMoveCase{"single_style", 0, {}, 1, {2, 3}, 3, true},
                      NoMoveCase{"release_on_a_selected_item", 1, {1}, 3, {2, 1}, 1, true},
                      NoMoveCase{"release_on_the_item_pressed", 1, {}, 3, {2, 3}, 3, true},
                      NoMoveCase{"release_below_the_items", 1, {1}, 3, {4, -1}, -1, true},
                      NoMoveCase{"release_outside_the_list", 1, {1}, 3, {4, -2}, -2, true},
                      NoMoveCase{"press_and_release_without_moving", 1, {1}, 3, {}, 3, true},
                      NoMoveCase{"every_item_selected", 1, {0, 1, 2, 4}, 3, {4, 0}, 0, true},
                      NoMoveCase{"item_move_off", 1, {1}, 3, {4}, 4, false}),
    [](const ::testing::TestParamInfo<NoMoveCase>& info) { return std::string(info.param.what); });

// With item move off in the extended style, a press on 1 and a drag to 3 selects 1 to 3, giving a
// count of 3, and no caret shows.
TEST(Move, WithItemMoveOffTheSelectionFollowsThePointer) {
    auto l = movableList(2, {"a", "b", "c", "d", "e"});
    l->SetListItemMove(false);
    press(*l, at(*l, 1));
    moveTo(*l, at(*l, 3));
    release(*l, at(*l, 3));
    EXPECT_EQ(l->SelCount(), 3);
    EXPECT_TRUE(l->Selected(3));
    EXPECT_FALSE(l->isCaretVisible());
}

TEST(Move, SingleStyleShowsTheCaretButMovesNothing) {
    auto l = movableList(0, {"a", "b", "c"});
    press(*l, at(*l, 0));
    moveTo(*l, at(*l, 2));
    EXPECT_TRUE(l->isCaretVisible());
    EXPECT_EQ(l->ListIndex(), 0); // the selection did not follow the pointer
    release(*l, at(*l, 2));
    EXPECT_EQ(contents(*l), "[a b c]");
}

namespace {
// Makes reserveMoveStorage report failure, so MoveSelectedItems takes its out-of-memory path.
class NoStorageList : public RowluxList {
protected:
    bool reserveMoveStorage(std::size_t, std::size_t) override { return false; }
};
} // namespace

// The handler receives error number 7 with its text and code, and sets cancel. Afterwards no move
// event has fired, and the selection and item data that a completed move would reset are still in
// place.
TEST(Move, WithoutWorkStorageTheMoveReportsOutOfMemoryAndChangesNothing) {
    // The subclass is built and shown here directly, since shownList would not produce it.
    NoStorageList l;
    l.SetMultiSelect(1);
    l.SetListItemMove(true);
    l.resize(200, 200);
    l.show();
    for (const char* s : {"a", "b", "c"})
        l.AddItem(s);
    settle();
    l.SetSelected(0, true);
    l.SetItemData(0, 9);
    Recorder rec(l);
    QList<QVariantList> errors;
    QObject::connect(&l, &RowluxList::Error,
                     [&](short number, const QString& text, int scode, bool& cancel) {
                         errors << QVariantList{number, text, scode};
                         cancel = true;
                     });
    l.MoveSelectedItems(2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 7);
    EXPECT_EQ(errors[0][1].toString(), QStringLiteral("メモリ不足"));
    EXPECT_EQ(uint(errors[0][2].toInt()), 0x800A0007u);
    EXPECT_TRUE(rec.moveEvents().isEmpty());
    EXPECT_EQ(contents(l), "[a b c]");
    EXPECT_EQ(l.ItemData(0), 9);
    EXPECT_TRUE(l.Selected(0));
}

// One handler removes item 0 on each remove event and the other clears the list on each append.
// The stores must still match the list count afterwards.
TEST(Move, HandlerThatChangesTheListDuringAMoveCannotBreakIt) {
    auto l = movableList(1, {"a", "b", "c", "d"});
    l->SetSelected(0, true);
    l->SetSelected(1, true);
    QObject::connect(l.get(), &RowluxList::MoveListRemove, [&](int) { l->RemoveItem(0); });
    QObject::connect(l.get(), &RowluxList::MoveListAppend, [&](int) { l->Clear(); });
    l->MoveSelectedItems(3);
    settle();
    EXPECT_EQ(l->ItemTexts().size(), l->ListCount());
    EXPECT_EQ(l->ItemAttrs().size(), l->ListCount());
    EXPECT_EQ(contents(*l), "[b a]"); // the last append was cleared, then the moved block went in
}
