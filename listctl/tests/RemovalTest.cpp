// What a removal leaves selected and current, by every way items leave the list, in the
// three selection styles: a removed item's selection and focus pass to no other item.

#include "TestHelpers.h"

#include <QMouseEvent>

#include <functional>

using namespace orbelo::listctl;
using orbelo::listctl::testing::settle;
using orbelo::listctl::testing::shownList;
using orbelo::listctl::testing::styleName;
using orbelo::listctl::testing::testName;
using orbelo::listctl::testing::texts;

namespace {

QStringList selectedTexts(const RowluxList& l) {
    QStringList out;
    for (int i = 0; i < l.ListCount(); ++i)
        if (l.Selected(short(i)))
            out << l.List(short(i));
    return out;
}

void click(RowluxList& l, int index) {
    QWidget* w = l.listViewport();
    const QPointF p = l.ItemRect(index).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// Items a to e; the user clicked c (index 2). In the multiple styles e is selected as well.
std::unique_ptr<RowluxList> listWithCurrentC(short style) {
    auto l = shownList(style);
    for (const char* s : {"a", "b", "c", "d", "e"})
        l->AddItem(QString::fromLatin1(s));
    settle();
    click(*l, 2);
    if (style != 0)
        l->SetSelected(4, true);
    settle();
    return l;
}

struct Removal {
    const char* what;
    std::function<void(RowluxList&)> act;
    QStringList texts;
    // ListIndex and the selected items afterwards: single style, then the multiple styles.
    int singleIndex;
    QStringList singleSelected;
    int multiIndex;
    QStringList multiSelected;
};

const std::vector<Removal>& removals() {
    static const std::vector<Removal> rows{
        {"RemoveItem of the current item",
         [](RowluxList& l) { l.RemoveItem(2); },
         QStringList{"a", "b", "d", "e"},
         -1,
         {},
         -1,
         QStringList{"e"}},
        {"RemoveItem twice removes nothing more",
         [](RowluxList& l) {
             l.RemoveItem(2);
             if (l.ListIndex() >= 0)
                 l.RemoveItem(short(l.ListIndex())); // a delete button pressed again
         },
         QStringList{"a", "b", "d", "e"},
         -1,
         {},
         -1,
         QStringList{"e"}},
        {"RemoveItem of another item", [](RowluxList& l) { l.RemoveItem(0); },
         QStringList{"b", "c", "d", "e"}, 1, QStringList{"c"}, 1, QStringList{"c", "e"}},
        {"RemoveItem clamped to the last item", [](RowluxList& l) { l.RemoveItem(9); },
         QStringList{"a", "b", "c", "d"}, 2, QStringList{"c"}, 2, QStringList{"c"}},
        {"Clear, then new items",
         [](RowluxList& l) {
             l.Clear();
             l.AddItem(QStringLiteral("x"));
             l.AddItem(QStringLiteral("y"));
         },
         QStringList{"x", "y"},
         -1,
         {},
         -1,
         {}},
        {"window made again",
         [](RowluxList& l) { l.recreateWindow(); },
         QStringList{"a", "b", "c", "d", "e"},
         -1,
         {},
         -1,
         {}},
        {"List put on the current item keeps it current",
         [](RowluxList& l) { l.SetList(2, QStringLiteral("C")); },
         QStringList{"a", "b", "C", "d", "e"}, 2, QStringList{"C"}, 2, QStringList{"e"}},
    };
    return rows;
}

} // namespace

class Removals : public ::testing::TestWithParam<std::tuple<short, std::size_t>> {};

TEST_P(Removals, LeaveNoOtherItemSelectedOrCurrent) {
    const auto [style, row] = GetParam();
    const Removal& r = removals()[row];
    SCOPED_TRACE(r.what);
    auto l = listWithCurrentC(style);
    ASSERT_EQ(l->ListIndex(), 2);
    ASSERT_TRUE(l->Selected(2));

    r.act(*l);
    settle();
    EXPECT_EQ(texts(*l), r.texts);
    EXPECT_EQ(l->ListIndex(), style == 0 ? r.singleIndex : r.multiIndex);
    EXPECT_EQ(selectedTexts(*l), style == 0 ? r.singleSelected : r.multiSelected);
    EXPECT_EQ(l->SelCount(), style == 0 ? -1 : int(r.multiSelected.size()));
}

std::string removalName(const ::testing::TestParamInfo<Removals::ParamType>& info) {
    return styleName(std::get<0>(info.param)) + "_" +
           testName(removals()[std::get<1>(info.param)].what);
}

INSTANTIATE_TEST_SUITE_P(AllStyles, Removals,
                         ::testing::Combine(::testing::Values(short(0), short(1), short(2)),
                                            ::testing::Range(std::size_t(0), removals().size())),
                         removalName);

// A move takes every item out and puts them back: while the container hears of it and
// afterwards, no item is selected or current but the one the move makes current.
TEST(Removals, MoveRebuildSelectsNothingButTheMovedPlace) {
    for (short style : {short(0), short(1), short(2)}) {
        SCOPED_TRACE(style);
        auto l = listWithCurrentC(style);
        std::vector<std::pair<int, int>> during; // ListIndex, selected count at each event
        auto look = [&] { during.emplace_back(l->ListIndex(), int(selectedTexts(*l).size())); };
        QObject::connect(l.get(), &RowluxList::MoveListStart, l.get(), look);
        QObject::connect(l.get(), &RowluxList::MoveListAppend, l.get(), look);
        l->MoveSelectedItems(0);
        settle();
        ASSERT_FALSE(during.empty());
        for (const auto& [index, selected] : during) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(selected, 0);
        }
        EXPECT_EQ(l->ListIndex(), style == 0 ? 0 : -1);
        EXPECT_EQ(selectedTexts(*l), style == 0 ? QStringList{"c"} : QStringList{});
    }
}
