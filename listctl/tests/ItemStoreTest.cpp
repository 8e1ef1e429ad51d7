// Item store, member results for good, bad and clamped indexes, optional arguments, sorted
// insertion, selection styles and the arrow keys.

#include "TestHelpers.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QListView>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <ostream>

using namespace orbelo::listctl;
using orbelo::listctl::testing::app;
using orbelo::listctl::testing::settle;
using orbelo::listctl::testing::shownList;
using orbelo::listctl::testing::styleName;
using orbelo::listctl::testing::testName;
using orbelo::listctl::testing::texts;

namespace {

// Adds each text with AddItem in the order given, so a sorted list ends up in sorted order rather
// than in the order of items.
void fill(RowluxList& l, const QStringList& items) {
    for (const QString& s : items)
        l.AddItem(s);
}

// The store and the list box agree item by item.
void expectStoreMatches(const RowluxList& l) {
    // Both the text store and the attribute store must hold exactly ListCount entries, and ASSERT
    // stops the test here so the indexed loop below never reads past either store.
    ASSERT_EQ(l.ItemTexts().size(), l.ListCount());
    ASSERT_EQ(l.ItemAttrs().size(), l.ListCount());
    for (int i = 0; i < l.ListCount(); ++i)
        EXPECT_EQ(l.ItemTexts()[i], l.List(short(i)));
}

} // namespace

// Only 16-bit and 32-bit integer variants, or a variant pointer to one, give a value: their low 16
// bits read as signed. For example int 65537 is 0x00010001, giving 1; ushort 65535 is 0xFFFF,
// which reads as -1; uint 0xFFFF0003 gives 3. Every other type gives 0.
TEST(OptionalToShort, TakesLowHalfOfIntegersAndZeroForAnythingElse) {
    // The high half is 2 and the low half is 5, so the pointer case must give 5, not 2.
    int referenced = 0x00020005;
    QVariant target(referenced);
    QVariant text(QStringLiteral("1"));
    QObject object;
    struct Case {
        const char* what;
        QVariant value;
        short expected;
    } cases[] = {
        {"omitted", QVariant(), 0},
        {"null", QVariant::fromValue(nullptr), 0},
        {"short", QVariant::fromValue<short>(7), 7},
        {"negative short", QVariant::fromValue<short>(-3), -3},
        {"int 65537", QVariant(65537), 1},
        {"int -1", QVariant(-1), -1},
        {"ushort 65535", QVariant::fromValue<ushort>(65535), -1},
        {"uint", QVariant::fromValue<uint>(0xFFFF0003u), 3},
        {"string", QVariant(QStringLiteral("1")), 0},
        {"bool", QVariant(true), 0},
        {"byte", QVariant::fromValue<uchar>(5), 0},
        {"signed byte", QVariant::fromValue<signed char>(5), 0},
        {"double", QVariant(1.0), 0},
        {"float", QVariant(1.0f), 0},
        {"64-bit", QVariant::fromValue<qlonglong>(1), 0},
        {"date", QVariant(QDate(2020, 1, 2)), 0},
        {"date time", QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4))), 0},
        {"object", QVariant::fromValue<QObject*>(&object), 0},
        {"reference to int", QVariant::fromValue<QVariant*>(&target), 5},
        {"reference to string", QVariant::fromValue<QVariant*>(&text), 0},
        {"null reference", QVariant::fromValue<QVariant*>(nullptr), 0},
    };
    // The case name is streamed after each check, so a failure names the variant type that gave
    // the wrong answer.
    for (const Case& c : cases)
        EXPECT_EQ(OptionalToShort(c.value), c.expected) << c.what;
}

TEST(ItemStore, WithoutWindowCallsAnswerZeroAndChangeNothing) {
    app();
    RowluxList l; // never shown: no list box window
    EXPECT_FALSE(l.hasWindow());
    // Without a window, AddItem and InsertItem report -1, which differs from the -2 a full list
    // reports.
    EXPECT_EQ(l.AddItem(QStringLiteral("a")), -1);
    EXPECT_EQ(l.InsertItem(0, QStringLiteral("a")), -1);
    l.RemoveItem(0);
    l.Clear();
    l.SetList(0, QStringLiteral("x"));
    l.SetSelected(0, true);
    l.SetItemFont(0, 1);
    l.SetItemData(0, 5);
    l.SetListIndex(0);
    l.SetTopIndex(0);
    // None of the item setters above set the modified flag.
    EXPECT_FALSE(l.isModified());
    l.SetItemColor(0, 3); // the one put that marks the control all the same
    EXPECT_TRUE(l.isModified());
    EXPECT_EQ(l.List(0), QString());
    EXPECT_FALSE(l.Selected(0));
    EXPECT_EQ(l.ItemFont(0), 0);
    EXPECT_EQ(l.ItemColor(0), 0);
    EXPECT_EQ(l.ItemData(0), 0);
    EXPECT_EQ(l.ListCount(), 0);
    // Without a window ListIndex reads 0, not the -1 a shown single-style list with no current
    // item reports.
    EXPECT_EQ(l.ListIndex(), 0);
    EXPECT_EQ(l.SelCount(), 0);
    EXPECT_EQ(l.TopIndex(), 0);
    EXPECT_TRUE(l.ItemTexts().isEmpty());
    // List properties are stored values with or without a window.
    QSignalSpy changed(&l, &RowluxList::propertyChanged);
    // Of these five setters, four raise propertyChanged with their own names and SetSortMode
    // raises none, which the count of 4 below checks.
    l.SetSorted(true);
    l.SetMultiSelect(2);
    l.SetListItemMove(true);
    l.SetIntegralHeight(false);
    l.SetSortMode(3);
    EXPECT_TRUE(l.Sorted());
    EXPECT_EQ(l.MultiSelect(), 2);
    EXPECT_TRUE(l.ListItemMove());
    EXPECT_FALSE(l.IntegralHeight());
    EXPECT_EQ(l.SortMode(), 3);
    // ASSERT stops the test before changed[3] is read if fewer than four notices came.
    ASSERT_EQ(changed.size(), 4);
    EXPECT_EQ(changed[0][0].toString(), "Sorted");
    EXPECT_EQ(changed[1][0].toString(), "MultiSelect");
    EXPECT_EQ(changed[2][0].toString(), "ListItemMove");
    EXPECT_EQ(changed[3][0].toString(), "IntegralHeight");
    // Setting an unchanged value does nothing; SortMode marks modified on every set.
    l.setModified(false);
    l.SetSorted(true);
    EXPECT_FALSE(l.isModified());
    l.SetSortMode(3);
    EXPECT_TRUE(l.isModified());
    EXPECT_EQ(changed.size(), 4);
    // Read-only properties refuse a write through the property system.
    EXPECT_FALSE(l.setProperty("ListCount", 3));
    EXPECT_FALSE(l.setProperty("SelCount", 3));
}

// Holds one row of the member table: a call on a shown list of a, b, c, the value it must return,
// the texts afterwards and whether the call set the modified flag.
struct MemberCase {
    const char* what;
    std::function<int(RowluxList&)> call; // result of the call, 0 when it has none
    // Compared with whatever call returns.
    int result;
    QStringList after;
    bool modified;
};

// Gives gtest the case name to print in failure output instead of a byte dump.
void PrintTo(const MemberCase& c, std::ostream* os) {
    *os << c.what;
}

class Members : public ::testing::TestWithParam<MemberCase> {};

// Each case starts from a shown list of three items with the modified flag cleared, so the
// modified expectation reflects only the call under test.
TEST_P(Members, GoodBadAndClampedIndexes) {
    const MemberCase& c = GetParam();
    auto l = shownList();
    fill(*l, {"a", "b", "c"});
    l->setModified(false);
    EXPECT_EQ(c.call(*l), c.result);
    // Lets queued view updates land before the texts are read from the view.
    settle();
    EXPECT_EQ(texts(*l), c.after);
    EXPECT_EQ(l->isModified(), c.modified);
    expectStoreMatches(*l);
}

// The unchanged contents, shared by rows that must leave the list as it was.
const QStringList abc{"a", "b", "c"};
// InsertItem puts an index below 0 at the front and an index at or past the count at the end (900
// on three items lands at 3). RemoveItem treats -1 as the first item and 3 as the last. SetList,
// SetItemFont, SetItemData and Selected ignore a bad index and leave modified clear. SetItemColor
// marks modified even for index 9. SetItemColor(0, -1) stores 0xFFFF, which reads back as quint16
// 65535.
INSTANTIATE_TEST_SUITE_P(
    ItemStore, Members,
    ::testing::Values(
        MemberCase{"add",
                   [](RowluxList& l) { return int(l.AddItem("d")); },
                   3,
                   {"a", "b", "c", "d"},
                   false},
        MemberCase{"insert 1",
                   [](RowluxList& l) { return int(l.InsertItem(1, "x")); },
                   1,
                   {"a", "x", "b", "c"},
                   false},
        MemberCase{"insert -5 goes first",
                   [](RowluxList& l) { return int(l.InsertItem(-5, "x")); },
                   0,
                   {"x", "a", "b", "c"},
                   false},
        MemberCase{"insert n appends",
                   [](RowluxList& l) { return int(l.InsertItem(3, "x")); },
                   3,
                   {"a", "b", "c", "x"},
                   false},
        MemberCase{"insert far appends",
                   [](RowluxList& l) { return int(l.InsertItem(900, "x")); },
                   3,
                   {"a", "b", "c", "x"},
                   false},
        MemberCase{
            "remove 1", [](RowluxList& l) { return l.RemoveItem(1), 0; }, 0, {"a", "c"}, true},
        MemberCase{"remove -1 removes first",
                   [](RowluxList& l) { return l.RemoveItem(-1), 0; },
                   0,
                   {"b", "c"},
                   true},
        MemberCase{"remove n removes last",
                   [](RowluxList& l) { return l.RemoveItem(3), 0; },
                   0,
                   {"a", "b"},
                   true},
        MemberCase{"clear", [](RowluxList& l) { return l.Clear(), l.ListCount(); }, 0, {}, false},
        MemberCase{"list get bad", [](RowluxList& l) { return int(l.List(5).size()); }, 0, abc,
                   false},
        MemberCase{"list put",
                   [](RowluxList& l) { return l.SetList(1, "B"), 0; },
                   0,
                   {"a", "B", "c"},
                   true},
        MemberCase{"list put bad", [](RowluxList& l) { return l.SetList(5, "x"), 0; }, 0, abc,
                   false},
        MemberCase{"list put negative", [](RowluxList& l) { return l.SetList(-1, "x"), 0; }, 0, abc,
                   false},
        MemberCase{"item font put",
                   [](RowluxList& l) { return l.SetItemFont(2, 5), l.ItemFont(2); }, 5, abc, true},
        MemberCase{"item font bad",
                   [](RowluxList& l) { return l.SetItemFont(3, 5), l.ItemFont(3); }, 0, abc, false},
        MemberCase{
            "item color put",
            [](RowluxList& l) { return l.SetItemColor(0, -1), int(quint16(l.ItemColor(0))); },
            65535, abc, true},
        MemberCase{"item color bad marks modified",
                   [](RowluxList& l) { return l.SetItemColor(9, 4), l.ItemColor(9); }, 0, abc,
                   true},
        MemberCase{"item data put",
                   [](RowluxList& l) { return l.SetItemData(1, -7), l.ItemData(1); }, -7, abc,
                   true},
        MemberCase{"item data bad",
                   [](RowluxList& l) { return l.SetItemData(-1, 7), l.ItemData(-1); }, 0, abc,
                   false},
        MemberCase{"selected bad", [](RowluxList& l) { return int(l.Selected(3)); }, 0, abc, false},
        MemberCase{"list index -1 ignored", [](RowluxList& l) { return l.SetListIndex(-1), 0; }, 0,
                   abc, false},
        MemberCase{"list index n ignored",
                   [](RowluxList& l) { return l.SetListIndex(3), l.ListIndex(); }, -1, abc, false},
        MemberCase{"top index", [](RowluxList& l) { return l.SetTopIndex(0), l.TopIndex(); }, 0,
                   abc, true},
        MemberCase{"add item1 does nothing",
                   [](RowluxList& l) {
                       // ref starts at 1 and must still read 1 afterwards, and the texts must stay
                       // a, b, c, so AddItem1 changes neither its argument nor the list.
                       QVariant ref(1);
                       return l.AddItem1(QVariant(2), ref), ref.toInt();
                   },
                   1, abc, false}),
    [](const auto& info) { return testName(info.param.what); });

// Each attribute word packs the font into the low 16 bits and the colour into the high 16 bits.
// AddItem("b", 1, 2) stores 0x00020001, and an omitted font with colour 9 stores 0x00090000.
TEST(ItemStore, NewItemsArePlainAndOptionalArgumentsSetFontAndColour) {
    auto l = shownList();
    EXPECT_EQ(l->AddItem("a"), 0);
    EXPECT_EQ(l->ItemFont(0), 0);
    EXPECT_EQ(l->ItemColor(0), 0);
    EXPECT_EQ(l->ItemData(0), 0);
    EXPECT_EQ(l->AddItem("b", 1, 2), 1);
    EXPECT_EQ(l->ItemAttrs()[1], 0x00020001u);
    EXPECT_EQ(l->AddItem("c", QStringLiteral("1"), 2), 2); // a string counts as omitted
    EXPECT_EQ(l->ItemFont(2), 0);
    EXPECT_EQ(l->ItemColor(2), 2);
    EXPECT_EQ(l->AddItem("d", 65537), 3); // the low 16 bits: bold
    EXPECT_EQ(l->ItemFont(3), 1);
    // QVariant() leaves the font out, so only colour 9 lands in the high half.
    EXPECT_EQ(l->InsertItem(0, "e", QVariant(), QVariant::fromValue<short>(9)), 0);
    EXPECT_EQ(l->ItemAttrs()[0], 0x00090000u);
    // Font and colour halves are set apart from each other.
    l->SetItemFont(2, 4);
    EXPECT_EQ(l->ItemColor(2), 2);
    l->SetItemColor(2, 7);
    EXPECT_EQ(l->ItemFont(2), 4);
}

// SetList replaces only the text. The item data for that index goes back to 0, while the data of
// other items and the font and colour of the replaced item stay.
TEST(ItemStore, ReplacingTextDropsItemDataAndKeepsAttributes) {
    auto l = shownList();
    fill(*l, {"a", "b", "c"});
    l->SetItemFont(2, 3);
    l->SetItemColor(2, 12);
    l->SetItemData(2, 77);
    l->SetItemData(1, 5);
    l->SetListIndex(2);
    l->SetList(2, "C");
    EXPECT_EQ(l->ItemData(2), 0);
    EXPECT_EQ(l->ItemData(1), 5);
    EXPECT_EQ(l->ItemFont(2), 3);
    EXPECT_EQ(l->ItemColor(2), 12);
    EXPECT_EQ(l->List(2), "C");
    EXPECT_EQ(l->ListIndex(), 2); // the current item is put back in the single style
}

// The list is single style and sorted. "b" lands at 0; "A" (code point 0x41, below "b") also lands
// at 0 and pushes "b" down; "c" sorts after both and lands at 2.
TEST(ItemStore, SortedListPlacesAddedItemsAndReportsTheirIndexes) {
    auto l = shownList(0, true);
    EXPECT_EQ(l->AddItem("b"), 0);
    EXPECT_EQ(l->AddItem("A"), 0);
    EXPECT_EQ(l->AddItem("c"), 2);
    EXPECT_EQ(texts(*l), (QStringList{"A", "b", "c"}));
    // The compare answer is case-sensitive, by code point.
    EXPECT_EQ(l->CompareItem(0, 1), -1);
    EXPECT_EQ(l->CompareItem(1, 0), 1);
    EXPECT_EQ(l->CompareItem(2, 2), 0);
    // Index 3 is past the three items, and the answer there is -1 as well.
    EXPECT_EQ(l->CompareItem(0, 3), -1);
    EXPECT_EQ(l->InsertItem(0, "z"), 0); // inside the list: exactly there, out of order
    EXPECT_EQ(l->InsertItem(4, "B"), 3); // at the end: its sorted place, after an equal text
    EXPECT_EQ(texts(*l), (QStringList{"z", "A", "b", "B", "c"}));
    // Every index AddItem reports is the one the item got.
    for (const char* s : {"m", "a", "Zz", "bb", "B", "0", "y"}) {
        const short i = l->AddItem(s, 1, 2);
        EXPECT_EQ(l->List(i), s);
        EXPECT_EQ(l->ItemColor(i), 2);
    }
    expectStoreMatches(*l);
}

TEST(ItemStore, SortOrderIsFixedWhenTheWindowIsMade) {
    auto l = shownList(0, false);
    fill(*l, {"b", "a"});
    // Turning Sorted on for an existing window does not reorder it: "0" is appended at index 2.
    l->SetSorted(true); // stored; the running list keeps adding at the end
    EXPECT_EQ(l->AddItem("0"), 2);
    l->recreateWindow(); // the store is put back in its order, new items are sorted
    // b, a, 0 stay in place: recreating the window restores the store's order and does not re-sort
    // it.
    EXPECT_EQ(texts(*l), (QStringList{"b", "a", "0"}));
    // "c" returns 3 because it compares above every text already present.
    EXPECT_EQ(l->AddItem("c"), 3);
    l->Clear();
    // After Clear, the recreated sorted window orders new adds, so adding b and then a gives a, b.
    fill(*l, {"b", "a"});
    EXPECT_EQ(texts(*l), (QStringList{"a", "b"}));
}

// In style 0 SelCount reads -1 and SetSelected has no effect, so SetListIndex is the only way to
// select.
TEST(ItemStore, SingleStyleSelectsThroughListIndexOnly) {
    auto l = shownList(0);
    fill(*l, {"a", "b", "c", "d"});
    EXPECT_EQ(l->ListIndex(), -1);
    EXPECT_EQ(l->SelCount(), -1);
    l->SetSelected(2, true);
    EXPECT_FALSE(l->Selected(2));
    l->SetListIndex(2);
    EXPECT_TRUE(l->Selected(2));
    EXPECT_EQ(l->ListIndex(), 2);
    l->SetListIndex(-1); // ignored: does not clear the selection
    EXPECT_EQ(l->ListIndex(), 2);
    // Making 3 current deselects 2, because this style holds at most one selected item.
    l->SetListIndex(3);
    EXPECT_FALSE(l->Selected(2));
    EXPECT_EQ(l->SelCount(), -1);
}

class MultipleStyles : public ::testing::TestWithParam<short> {};

// In styles 1 and 2 the rule is reversed: SetListIndex selects nothing, SetSelected selects, and
// SelCount counts. An out-of-range index such as 9 is ignored.
TEST_P(MultipleStyles, SelectThroughSelectedOnly) {
    auto l = shownList(GetParam());
    fill(*l, {"a", "b", "c", "d"});
    EXPECT_EQ(l->SelCount(), 0);
    l->SetListIndex(1);
    EXPECT_FALSE(l->Selected(1));
    EXPECT_EQ(l->SelCount(), 0);
    l->SetSelected(2, true);
    l->SetSelected(0, true);
    EXPECT_TRUE(l->Selected(2));
    EXPECT_EQ(l->SelCount(), 2);
    l->SetSelected(2, false);
    EXPECT_EQ(l->SelCount(), 1);
    l->SetSelected(9, true);
    EXPECT_EQ(l->SelCount(), 1);
}
INSTANTIATE_TEST_SUITE_P(ItemStore, MultipleStyles, ::testing::Values(short(1), short(2)),
                         [](const auto& info) { return styleName(info.param); });

// SetMultiSelect only stores the new style. Clicks keep single behaviour (clicking 2 after 0
// leaves only 2 selected) until recreateWindow rebuilds the window with the items intact.
TEST(ItemStore, SelectionStyleChangesWhenTheWindowIsMadeAgain) {
    auto l = shownList(0);
    fill(*l, {"a", "b", "c"});
    l->SetMultiSelect(1);
    EXPECT_EQ(l->SelCount(), -1); // still the single style
    // Clicks go to the viewport at item centres, as a user's clicks would.
    QTest::mouseClick(l->listViewport(), Qt::LeftButton, {}, l->ItemRect(0).center());
    QTest::mouseClick(l->listViewport(), Qt::LeftButton, {}, l->ItemRect(2).center());
    EXPECT_FALSE(l->Selected(0));
    EXPECT_TRUE(l->Selected(2));
    l->recreateWindow();
    settle();
    EXPECT_EQ(texts(*l), (QStringList{"a", "b", "c"}));
    QTest::mouseClick(l->listViewport(), Qt::LeftButton, {}, l->ItemRect(0).center());
    QTest::mouseClick(l->listViewport(), Qt::LeftButton, {}, l->ItemRect(2).center());
    EXPECT_TRUE(l->Selected(0)); // a click toggles in the multiple style
    EXPECT_TRUE(l->Selected(2));
    EXPECT_EQ(l->SelCount(), 2);
    l->SetMultiSelect(7); // any other value behaves as single
    l->recreateWindow();
    EXPECT_EQ(l->SelCount(), -1);
}

// Counts are shorts, so 32767 items is the limit. Past it AddItem and InsertItem return -2 and the
// count stays the same, while the last item can still be read and scrolled to.
TEST(ItemStore, ListHoldsAtMost32767Items) {
    auto l = shownList();
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(l->AddItem(QString::number(i)), i);
    EXPECT_EQ(l->AddItem("full"), -2);
    EXPECT_EQ(l->InsertItem(5, "full"), -2);
    EXPECT_EQ(l->ListCount(), 32767);
    EXPECT_EQ(l->ItemTexts().size(), 32767);
    EXPECT_EQ(l->List(32766), "32766");
    l->SetTopIndex(30000);
    // The check asks only that TopIndex ends somewhere above 29000, not exactly at 30000.
    EXPECT_GT(l->TopIndex(), 29000);
}

// AddItems does what AddItem of each item in turn does (same items, attributes, order and
// count, stopping where the list is full), the view told of an unsorted fill in one notice.
struct BulkCase {
    // Names the case in test output.
    const char* what;
    // Both lists are built sorted or unsorted according to this flag.
    bool sorted;
    int before; // items already in the list
    QStringList items;
};

void PrintTo(const BulkCase& c, std::ostream* os) {
    *os << c.what;
}

class BulkAdd : public ::testing::TestWithParam<BulkCase> {};

// Two identical lists are prepared. One gets AddItem for each text while successes are counted;
// the other gets a single AddItems call with the same texts and attribute words. Both must end up
// the same.
TEST_P(BulkAdd, IsAddItemOfEachItem) {
    const BulkCase& c = GetParam();
    auto one = shownList(0, c.sorted);
    auto bulk = shownList(0, c.sorted);
    for (int i = 0; i < c.before; ++i) {
        one->AddItem(QString::number(i));
        bulk->AddItem(QString::number(i));
    }
    // Flushes view updates from the pre-fill so that the spy created below counts only the
    // insertions made by AddItems.
    QCoreApplication::processEvents();
    int added = 0;
    QList<quint32> attrs;
    for (int k = 0; k < c.items.size(); ++k) {
        // makeAttr gets the same font k % 3 and colour k % 17 that AddItem receives, so both paths
        // store matching attribute words.
        attrs << makeAttr(quint16(k % 3), quint16(k % 17));
        if (one->AddItem(c.items[k], k % 3, k % 17) >= 0)
            ++added;
    }
    // The spy needs the QListView's model; ASSERT stops the test if the view is something else.
    auto* view = qobject_cast<QListView*>(bulk->listView());
    ASSERT_TRUE(view);
    QSignalSpy inserted(view->model(), &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(bulk->AddItems(c.items, attrs), added);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(*bulk), texts(*one));
    EXPECT_EQ(bulk->ItemAttrs(), one->ItemAttrs());
    expectStoreMatches(*bulk);
    EXPECT_EQ(view->model()->rowCount(), bulk->ListCount());
    // The single-notice rule is checked only for unsorted lists that added at least one item.
    if (!c.sorted && added > 0) {
        EXPECT_EQ(inserted.count(), 1);
    }
    // The texts a list took in one step stay its own when they change afterwards.
    if (added > 0) {
        for (RowluxList* l : {one.get(), bulk.get()}) {
            l->SetList(0, QStringLiteral("changed"));
            l->RemoveItem(short(l->ListCount() - 1));
        }
        EXPECT_EQ(texts(*bulk), texts(*one));
        expectStoreMatches(*bulk);
    }
}

// Makes "item 0" to "item n-1".
QStringList numbered(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("item %1").arg(i);
    return out;
}

// The 32760 case can take only 7 of its 10 texts before reaching 32767. The full-list case takes
// none, so AddItems must return 0.
INSTANTIATE_TEST_SUITE_P(
    ItemStore, BulkAdd,
    ::testing::Values(BulkCase{"into an empty list", false, 0, {"b", "a", "c", "a"}},
                      BulkCase{"after items", false, 3, {"x", "y"}},
                      BulkCase{"nothing", false, 2, {}},
                      BulkCase{"sorted", true, 2, {"b", "A", "c", "a", "0", "zz"}},
                      BulkCase{"more than the list holds", false, 32760, numbered(10)},
                      BulkCase{"into a full list", false, 32767, {"x"}}),
    [](const auto& info) { return testName(info.param.what); });

// AddItems adds nothing without a window and returns 0.
TEST(ItemStore, AddItemsWithoutAWindowAddsNothing) {
    app();
    RowluxList l;
    EXPECT_EQ(l.AddItems({"a"}, {0u}), 0);
    EXPECT_EQ(l.ItemTexts().size(), 0);
}

// A QAction on the containing form claims Down as a shortcut. A Down key sent to the list view
// must not trigger it, must move the current item from 0 to 1, and must raise exactly one KeyDown.
TEST(ItemStore, ArrowKeysGoToTheListNotToTheContainer) {
    app();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new RowluxList(&form);
    layout->addWidget(list);
    auto* down = new QAction(&form);
    down->setShortcut(Qt::Key_Down);
    form.addAction(down);
    QSignalSpy triggered(down, &QAction::triggered);
    form.show();
    settle();
    for (const char* s : {"a", "b", "c"})
        list->AddItem(s);
    list->SetListIndex(0);
    list->setFocus();
    QSignalSpy keyDown(list, &RowluxList::KeyDown);
    QTest::keyClick(list->listView(), Qt::Key_Down);
    EXPECT_EQ(triggered.size(), 0);
    EXPECT_EQ(list->ListIndex(), 1);
    ASSERT_EQ(keyDown.size(), 1);
}

// KeyDown passes the key code by reference, so a handler that sets it to 0 swallows the key.
// Shift+Down raises KeyDown for Shift (0x10, shift 1) and for Down (0x28, shift 1); because Down
// is zeroed, the current item stays at 0. B then raises KeyDown 0x42 with shift 0, and KeyPress
// with 'b'.
TEST(ItemStore, KeyEventsCarryCodesAndHandlersMaySwallowKeys) {
    auto l = shownList();
    fill(*l, {"a", "b", "c"});
    l->SetListIndex(0);
    QList<int> downs, presses;
    QObject::connect(l.get(), &RowluxList::KeyDown, [&](short& code, short shift) {
        downs << code << shift;
        if (code == 0x28)
            code = 0; // swallow Down
    });
    QObject::connect(l.get(), &RowluxList::KeyPress, [&](short& ascii) { presses << ascii; });
    QTest::keyClick(l->listView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(l->ListIndex(), 0);
    QTest::keyClick(l->listView(), Qt::Key_B);
    EXPECT_EQ(downs, (QList<int>{0x10, 1, 0x28, 1, 0x42, 0})); // Shift, Down, B
    EXPECT_EQ(presses, (QList<int>{'b'}));
}

// Buttons arrive as codes (left 1, right 2) and so does Shift (1). A left click gives down, up and
// then Click; a right click gives only down and up. Both carry the item-centre point in viewport
// pixels.
TEST(ItemStore, MouseEventsComeInTheStockOrder) {
    auto l = shownList();
    fill(*l, {"a", "b", "c"});
    QStringList log;
    QObject::connect(l.get(), &RowluxList::MouseDown, [&](short b, short s, int x, int y) {
        log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    });
    QObject::connect(l.get(), &RowluxList::MouseUp, [&](short b, short s, int x, int y) {
        log << QString("up %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    });
    QObject::connect(l.get(), &RowluxList::Click, [&] { log << "click"; });
    QObject::connect(l.get(), &RowluxList::DblClick, [&] { log << "dblclick"; });
    const QPoint p = l->ItemRect(1).center();
    QTest::mouseClick(l->listViewport(), Qt::LeftButton, Qt::ShiftModifier, p);
    QTest::mouseClick(l->listViewport(), Qt::RightButton, {}, p);
    const QString at = QString(" %1 %2").arg(p.x()).arg(p.y());
    EXPECT_EQ(log, (QStringList{"down 1 1" + at, "up 1 1" + at, "click", "down 2 0" + at,
                                "up 2 0" + at}));
    log.clear();
    // A double click must raise DblClick and leave item 1 current.
    QTest::mouseDClick(l->listViewport(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(log.contains("dblclick"));
    EXPECT_EQ(l->ListIndex(), 1);
}

// SetLists leaves the list as SetList of each item in turn leaves it (texts, item data,
// attributes, the current item, selections, the scroll place), with one reset notice to the
// view instead of a removal and an insertion per item.
struct SetListsCase {
    const char* what;
    // The selection style both lists are built with.
    short multiSelect;
    int items;
    int current; // -1: none
    QList<int> selected;
    // The item both lists are scrolled to before the texts change.
    int top;
    int texts; // how many texts are given
};

void PrintTo(const SetListsCase& c, std::ostream* os) {
    *os << c.what;
}

class BulkSetList : public ::testing::TestWithParam<SetListsCase> {};

// Both lists are built the same way: data i + 1, font i % 3, current item, selections and top
// index. One then gets SetList for each item and the other gets SetLists, and texts, attributes,
// data, selection, current item and top index must all match.
TEST_P(BulkSetList, IsSetListOfEachItem) {
    const SetListsCase& c = GetParam();
    auto one = shownList(c.multiSelect, false, 200, 120);
    auto bulk = shownList(c.multiSelect, false, 200, 120);
    QStringList now;
    for (int i = 0; i < c.texts; ++i)
        now << QStringLiteral("title %1").arg(i);
    for (RowluxList* l : {one.get(), bulk.get()}) {
        fill(*l, numbered(c.items));
        for (int i = 0; i < c.items; ++i) {
            l->SetItemData(short(i), i + 1);
            l->SetItemFont(short(i), short(i % 3));
        }
        if (c.current >= 0)
            l->SetListIndex(c.current);
        for (const int s : c.selected)
            l->SetSelected(short(s), true);
        l->SetTopIndex(short(c.top));
        QCoreApplication::processEvents();
    }
    // Only min(items, texts) SetList calls are made. With 6 items and 3 texts, items 3 to 5 keep
    // their old text; with 3 items and 5 texts, the two extra texts go nowhere.
    for (int k = 0; k < std::min(c.items, c.texts); ++k)
        one->SetList(short(k), now[k]);
    auto* view = qobject_cast<QListView*>(bulk->listView());
    ASSERT_TRUE(view);
    QSignalSpy removed(view->model(), &QAbstractItemModel::rowsRemoved);
    bulk->SetLists(now);
    QCoreApplication::processEvents();

    EXPECT_EQ(texts(*bulk), texts(*one));
    EXPECT_EQ(bulk->ItemAttrs(), one->ItemAttrs());
    expectStoreMatches(*bulk);
    EXPECT_EQ(bulk->ListIndex(), one->ListIndex());
    EXPECT_EQ(bulk->TopIndex(), one->TopIndex());
    for (int i = 0; i < c.items; ++i) {
        EXPECT_EQ(bulk->ItemData(short(i)), one->ItemData(short(i))) << i;
        EXPECT_EQ(bulk->Selected(short(i)), one->Selected(short(i))) << i;
    }
    // rowsRemoved must stay silent only when the number of texts equals the number of items.
    if (c.texts == c.items) {
        EXPECT_EQ(removed.count(), 0);
    }
}

// The extended case starts with 60 items scrolled to 30, item 40 current and 41 and 42 selected,
// so the scroll place and the selection are checked on a list that cannot show every item.
INSTANTIATE_TEST_SUITE_P(
    ItemStore, BulkSetList,
    ::testing::Values(SetListsCase{"single with a current item", 0, 5, 2, {}, 0, 5},
                      SetListsCase{"single without one", 0, 5, -1, {}, 0, 5},
                      SetListsCase{"multiple with selections", 1, 6, 1, {0, 3, 5}, 0, 6},
                      SetListsCase{"extended, scrolled", 2, 60, 40, {41, 42}, 30, 60},
                      SetListsCase{"fewer texts than items", 0, 6, 4, {}, 0, 3},
                      SetListsCase{"more texts than items", 0, 3, 1, {}, 0, 5}),
    [](const auto& info) { return testName(info.param.what); });
