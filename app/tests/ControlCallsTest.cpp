// The program's typed calls of the two controls: the same calls through each control's
// interface (the program's own path) and late-bound by DISPID (the component contract) give
// the same answers, step by step; without a control they give the members' failure values.

#include "controls/RowluxCalls.h"
#include "controls/TunestakCalls.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using orbelo::app::RowluxCalls;
using orbelo::app::TunestakCalls;
using orbelo::component::Binding;
using orbelo::component::Control;

// Each call builds its own ControlFactory and asks it for the control by program id, with no
// parent. When creation fails, the factory's error text goes into the test output and null is
// returned, which stops expectBindingsAgree at its ASSERT_TRUE.
std::unique_ptr<Control> create(const char* progId) {
    QString error;
    std::unique_ptr<Control> c(orbelo::component::ControlFactory().createControl(
        QString::fromLatin1(progId), nullptr, &error));
    EXPECT_TRUE(c) << error.toStdString();
    return c;
}

// One named step of a scenario. `run` makes its calls on the same Calls object as every other step
// and returns their results as text, so each step sees the state the earlier steps left in the
// control.
template <class Calls> struct Step {
    const char* what;
    std::function<QString(Calls&)> run;
};

// The answers of each step, with the error of its last call (0: none).
template <class Calls>
std::vector<QString> answers(Calls& calls, const std::vector<Step<Calls>>& steps) {
    // Each step's text gets " error N" added, where N is the code of lastError after the step's
    // last call, or 0 when it holds nothing. A step returning "3" with no error reads "3 error 0",
    // so the two bindings must also agree on the error they leave.
    std::vector<QString> out;
    for (const Step<Calls>& s : steps)
        out.push_back(s.run(calls) + QStringLiteral(" error ") +
                      QString::number(calls.lastError() ? calls.lastError()->code : 0));
    return out;
}

template <class Calls>
void expectBindingsAgree(const char* progId, const std::vector<Step<Calls>>& steps) {
    // got[0] holds the Direct run's answers and got[1] the LateBound run's. Each run creates a new
    // control, so no state from the first run reaches the second.
    std::vector<QString> got[2];
    for (const Binding b : {Binding::Direct, Binding::LateBound}) {
        auto control = create(progId);
        ASSERT_TRUE(control);
        // Both runs give their control the same size, so a difference in size cannot make the
        // answers differ.
        control->resize(160, 120);
        Calls calls(control.get());
        calls.setBinding(b);
        // setBinding must be reflected by isDirect before any step runs.
        EXPECT_EQ(calls.isDirect(), b == Binding::Direct);
        got[b == Binding::Direct ? 0 : 1] = answers(calls, steps);
    }
    // Answers are compared step by step, with SCOPED_TRACE naming the step. Converting to
    // std::string makes a mismatch print both texts.
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_EQ(got[0][i].toStdString(), got[1][i].toStdString());
    }
}

QString n(int v) {
    return QString::number(v);
}

// The temporary folder holds the file that the Write, Read and ReadWhole steps share.
TEST(ControlCalls, TunestakDirectAndLateBoundAgree) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("list.obx"));
    using S = Step<TunestakCalls>;
    const std::vector<S> steps{
        {"AddFile",
         [](auto& s) {
             // The first path and the title contain non-Latin characters, so both bindings must
             // carry such text through unchanged.
             return n(s.AddFile(QStringLiteral("/曲/歌.mid"), 7, -1, 3)) + ' ' +
                    n(s.AddFile(QStringLiteral("/b/two.mid"), 0, 2, 1)) + ' ' + n(s.GetSize());
         }},
        {"SetTitle and GetInfo",
         [](auto& s) {
             // The property getters are read after GetInfo(0), so they show what that call left in
             // the control.
             return n(s.SetTitle(0, QStringLiteral("題名"))) + ' ' + n(s.GetInfo(0)) + ' ' +
                    s.FileTitle() + ' ' + n(s.FileFlag()) + ' ' + n(s.FilePriority()) + ' ' +
                    n(s.FileGroup());
         }},
        {"GetPath and GetFile",
         [](auto& s) {
             // FilePath is read right after GetPath(1), and FileBase right after GetFile(0), the
             // same pattern as GetInfo above.
             return n(s.GetPath(1)) + ' ' + s.FilePath() + ' ' + n(s.GetFile(0)) + ' ' +
                    s.FileBase();
         }},
        {"result codes", [](auto& s) { return n(s.Delete(5)) + ' ' + n(s.GetInfo(-3)); }},
        {"property puts",
         [](auto& s) {
             // These puts include values that do not fit the list, such as index 12 while two
             // entries exist and a negative flag. Both bindings must treat them alike.
             s.SetFileIndex(12);
             s.SetFileMode(17);
             s.SetFileBase(QStringLiteral("x.mid"));
             s.SetFilePath(QStringLiteral("/p/"));
             s.SetFileTitle(QStringLiteral("t"));
             s.SetFileFlag(-123456);
             return n(s.FileIndex()) + ' ' + n(s.FileMode()) + ' ' + s.FileBase() + ' ' +
                    s.FilePath() + ' ' + s.FileTitle() + ' ' + n(s.FileFlag());
         }},
        {"Path2Base", [](auto& s) { return s.Path2Base(QStringLiteral("D:\\a\\ｂ.mid")); }},
        {"play order",
         [](auto& s) {
             // ResetPlayMode comes last, so the later steps work on the table without the order
             // SetPlayMode set up.
             return n(s.SetPlayMode(0, 0, 0)) + ' ' + n(s.GetPlayIndex(0)) + ' ' +
                    n(s.GetPlayFname(1)) + ' ' + s.FileBase() + ' ' + n(s.ResetPlayMode());
         }},
        {"Insert, Cut and CutFlush",
         [](auto& s) {
             // Cut, Insert and CutFlush each alter the entry count, and GetSize after each shows
             // it.
             return n(s.Cut(1)) + ' ' + n(s.GetSize()) + ' ' + n(s.Insert(0)) + ' ' +
                    n(s.GetSize()) + ' ' + n(s.CutFlush(0)) + ' ' + n(s.SetInfo(0, 5, 6, 7));
         }},
        {"Write, DeleteAll, Read",
         [file](auto& s) {
             // The file is removed first because both runs use the same path. Without this, the
             // LateBound run's Write would meet the file the Direct run left.
             QFile::remove(file);
             // Reading a name that does not exist must give the same failure code through both
             // bindings.
             return n(s.Write(file)) + ' ' + n(s.DeleteAll()) + ' ' + n(s.GetSize()) + ' ' +
                    n(s.Read(file)) + ' ' + n(s.GetSize()) + ' ' + n(s.Read(file + "-none"));
         }},
        {"EntryList",
         [](auto& s) {
             s.SetTitle(1, QStringLiteral("二番"));
             QString t;
             for (const orbelo::component::TunestakEntry& e : s.EntryList())
                 t += n(e.result) + '/' + e.base + '/' + n(e.titled) + '/' + n(e.flag) + '/' +
                      n(e.priority) + '/' + n(e.group) + ' ';
             return t + n(s.GetSize());
         }},
        {"ReadWhole",
         [file](auto& s) {
             // `taken` starts true, so the missing-file answer shows whether ReadWhole clears it.
             // The stamp is reused for the second read.
             bool taken = true;
             orbelo::component::TunestakFileStamp stamp;
             const QString missing = n(s.ReadWhole(file + "-none", taken, stamp)) + ' ' + n(taken);
             return missing + ' ' + n(s.GetSize()) + ' ' + n(s.ReadWhole(file, taken, stamp)) +
                    ' ' + n(taken) + ' ' + n(s.GetSize()) + ' ' + n(s.FileMode());
         }},
    };
    // Every step of this list must give the same text through the Direct interface and through
    // DISPID calls.
    expectBindingsAgree("TUNESTAK.TunestakCtrl.1", steps);
}

TEST(ControlCalls, RowluxDirectAndLateBoundAgree) {
    using S = Step<RowluxCalls>;
    // Prints every item as text/font/color, so any difference in an item's attributes shows in the
    // answer.
    auto items = [](RowluxCalls& l) {
        QString t;
        for (qint16 i = 0; i < l.ListCount(); ++i)
            t += l.List(i) + '/' + n(l.ItemFont(i)) + '/' + n(l.ItemColor(i)) + ' ';
        return t;
    };
    const std::vector<S> steps{
        {"AddItem and InsertItem",
         [&](auto& l) {
             // The calls cover the optional arguments: none, both, and an empty QVariant for the
             // second. InsertItem is also given a negative index, -5.
             return n(l.AddItem(QStringLiteral("one"))) + ' ' +
                    n(l.AddItem(QStringLiteral("two"), 1, 2)) + ' ' +
                    n(l.AddItem(QStringLiteral("three"), QVariant(), 3)) + ' ' +
                    n(l.InsertItem(0, QStringLiteral("zero"))) + ' ' +
                    n(l.InsertItem(-5, QStringLiteral("first"), qint16(1), qint16(0))) + ' ' +
                    items(l);
         }},
        {"indexed properties",
         [&](auto& l) {
             l.SetItemData(1, 77);
             const QString data = n(l.ItemData(1));
             l.SetList(1, QStringLiteral("ONE"));
             l.SetItemFont(2, 1);
             l.SetItemColor(2, 3);
             // List(9) asks for an index beyond the items, so its answer holds the member's
             // out-of-range result.
             return data + ' ' + n(l.ItemData(1)) + ' ' + l.List(9) + items(l);
         }},
        {"selection",
         [](auto& l) {
             l.SetListIndex(2);
             const QString single =
                 n(l.ListIndex()) + ' ' + n(l.Selected(2)) + ' ' + n(l.SelCount());
             // Selection is read once with single selection, then again after multi-selection is
             // turned on and two rows are selected.
             l.SetMultiSelect(1);
             l.SetSelected(0, true);
             l.SetSelected(3, true);
             return single + ' ' + n(l.MultiSelect()) + ' ' + n(l.SelCount()) + ' ' +
                    n(l.Selected(3));
         }},
        {"list properties",
         [](auto& l) {
             l.SetSorted(true);
             l.SetListItemMove(true);
             l.SetIntegralHeight(false);
             l.SetSortMode(1);
             l.SetTopIndex(2);
             return n(l.Sorted()) + ' ' + n(l.ListItemMove()) + ' ' + n(l.IntegralHeight()) + ' ' +
                    n(l.SortMode()) + ' ' + n(l.TopIndex());
         }},
        {"AddItem1",
         [](auto& l) {
             // The out argument starts at 5, so the answer shows whether AddItem1 writes to it.
             QVariant out = 5;
             l.AddItem1(1, out);
             return out.toString();
         }},
        {"stock members",
         [](auto& l) {
             l.SetBackColor(0x0000ff);
             // The colour is passed as qint32, where this value is negative. Both bindings must
             // hand it through the same way.
             l.SetForeColor(qint32(0x80000008));
             QFont f = l.Font();
             f.setPointSize(15);
             l.SetFont(f);
             l.SetAppearance(0);
             l.Refresh();
             l.SetEnabled(false);
             return n(l.BackColor()) + ' ' + n(l.ForeColor()) + ' ' + n(l.Font().pointSize()) +
                    ' ' + n(l.Appearance()) + ' ' + n(l.Enabled());
         }},
        {"RemoveItem and Clear",
         [](auto& l) {
             // RemoveItem(0) and Clear each have their resulting count read.
             l.RemoveItem(0);
             const QString left = n(l.ListCount());
             l.Clear();
             return left + ' ' + n(l.ListCount());
         }},
        {"AddItems",
         [&](auto& l) {
             // One item has empty text, and AddItems({}) shows what an empty batch returns.
             const qint32 added = l.AddItems(
                 {{QStringLiteral("p"), 1, 2}, {QStringLiteral("曲"), 0, 0}, {QString(), 3, 16}});
             return n(added) + ' ' + n(l.AddItems({})) + ' ' + items(l);
         }},
        {"AddItemLists",
         [&](auto& l) {
             const qint32 added =
                 l.AddItemLists({QStringLiteral("t"), QStringLiteral("歌")}, {2, 0}, {5, 1});
             // The three lists here differ in length (1, 2 and 1), which tests how AddItemLists
             // treats uneven input.
             const qint32 uneven = l.AddItemLists({QStringLiteral("u")}, {1, 1}, {0});
             return n(added) + ' ' + n(uneven) + ' ' + items(l);
         }},
        {"SetLists",
         [&](auto& l) {
             // The fifth text may reach beyond the items that exist. The second call gives one
             // text only, showing what happens to the items that get none.
             l.SetLists({QStringLiteral("題"), QStringLiteral("q"), QStringLiteral("r"),
                         QStringLiteral("s"), QStringLiteral("beyond the list")});
             const QString all = items(l);
             l.SetLists({QStringLiteral("first only")});
             return all + " | " + items(l);
         }},
    };
    expectBindingsAgree("ROWLUX.RowluxCtrl.1", steps);
}

// Calls objects made without a control answer with each member's failure value. The list's
// lastError holds kErrInvalidCall after its last call, AddItems.
TEST(ControlCalls, WithoutAControlTheMembersFail) {
    TunestakCalls stak;
    EXPECT_FALSE(stak.isValid());
    EXPECT_EQ(stak.GetSize(), -20);
    EXPECT_EQ(stak.Path2Base(QStringLiteral("/a/b.mid")), QString());
    EXPECT_EQ(stak.FileGroup(), 0);
    RowluxCalls list;
    EXPECT_EQ(list.AddItem(QStringLiteral("x")), -1);
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("x")), -1);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.AddItems({{QStringLiteral("x")}}), 0);
    EXPECT_TRUE(stak.EntryList().isEmpty());
    ASSERT_TRUE(list.lastError().has_value());
    EXPECT_EQ(list.lastError()->code, orbelo::component::kErrInvalidCall);
}

} // namespace
