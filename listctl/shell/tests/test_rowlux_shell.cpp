// ROWLUX as the program meets it: created by the component factory from its plugin, called
// through its dispatch table, its events taken by DISPID, saved and loaded through a
// property bag, edited on its property page.

#include "QtTestApp.h"
#include "SurfaceCheck.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/DRowlux.h"
#include "orbelo/component/DialogUnits.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Factory.h"
#include "orbelo/component/PropertyPage.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orbelo::component;
namespace id = orbelo::component::dispid::rowlux;
namespace events = orbelo::component::dispid::rowlux_events;

namespace {

// These are written out here rather than read from CRowluxCtrl.h, so a change to the header's
// constants makes the tests fail.
constexpr const char* kClsid = "{A4C7E193-6F2B-4E8D-B513-7E0D3C9F5A21}";
constexpr const char* kProgId = "ROWLUX.RowluxCtrl.1";
constexpr const char* kPageClsid = "{A4C7E194-6F2B-4E8D-B513-7E0D3C9F5A21}";

// Makes sure an application object exists, creates the control through the factory by program id
// or class id, optionally loading a saved bag, and sizes it to 120 x 100 px. On failure it records
// a non-fatal failure with the factory's error and returns an empty pointer, so callers must
// ASSERT_TRUE on the result.
std::unique_ptr<Control> create(const QString& id = QString::fromLatin1(kProgId),
                                const PropertyBag* saved = nullptr) {
    orbelo::testing::qtApp();
    QString error;
    Control* c = ControlFactory().createControl(id, nullptr, &error, saved);
    EXPECT_NE(c, nullptr) << error.toStdString();
    if (c)
        c->resize(120, 100);
    return std::unique_ptr<Control>(c);
}

// Thin wrappers over Invoke. For put, the index arguments come first and the value last, e.g. {1,
// 77} writes 77 to ItemData(1).
InvokeResult call(Control& c, int dispid, const QVariantList& args = {}) {
    return Invoke(c, dispid, kInvokeMethod, args);
}
InvokeResult get(Control& c, int dispid, const QVariantList& index = {}) {
    return Invoke(c, dispid, kInvokePropertyGet, index);
}
InvokeResult put(Control& c, int dispid, const QVariantList& indexAndValue) {
    return Invoke(c, dispid, kInvokePropertyPut, indexAndValue);
}

// --- identity ----------------------------------------------------------------------------

TEST(RowluxShell, LibraryMetadataCarriesTheIdentifiers) {
    // Checks the registration data the factory finds for the class id. The page list in the entry
    // is checked here, apart from the list that propertyPageIds returns.
    orbelo::testing::qtApp();
    const auto ctl = ControlFactory().find(QString::fromLatin1(kClsid));
    ASSERT_TRUE(ctl.has_value());
    EXPECT_EQ(ctl->kind, "control");
    EXPECT_EQ(ctl->name, "Rowlux");
    EXPECT_EQ(ctl->progId, kProgId);
    EXPECT_EQ(ctl->userTypeName, "Rowlux Control");
    EXPECT_EQ(ctl->miscStatus, 0x20191u);
    EXPECT_FALSE(ctl->insertable);
    EXPECT_EQ(ctl->entry["PropertyPages"].toArray(),
              (QJsonArray{kPageClsid, "{0BE35200-8F91-11CE-9DE3-00AA004BB851}"}));

    const QJsonObject tlb = ctl->library["TypeLibrary"].toObject();
    EXPECT_EQ(tlb["Name"].toString(), "ROWLUXLib");
    EXPECT_EQ(tlb["Guid"].toString(), "{A4C7E190-6F2B-4E8D-B513-7E0D3C9F5A21}");
    EXPECT_EQ(tlb["HelpString"].toString(), "Rowlux OLE Control module");
    EXPECT_EQ(tlb["Version"].toString(), "1.0");
    const QJsonArray ifs = ctl->library["Interfaces"].toArray();
    ASSERT_EQ(ifs.size(), 2);
    EXPECT_EQ(ifs[0].toObject()["Name"].toString(), "_DRowlux");
    EXPECT_EQ(ifs[0].toObject()["Guid"].toString(), "{A4C7E191-6F2B-4E8D-B513-7E0D3C9F5A21}");
    EXPECT_EQ(ifs[1].toObject()["Name"].toString(), "_DRowluxEvents");
    EXPECT_EQ(ifs[1].toObject()["Guid"].toString(), "{A4C7E192-6F2B-4E8D-B513-7E0D3C9F5A21}");
    const QJsonObject ver = ctl->library["VersionInfo"].toObject();
    EXPECT_EQ(ver["FileVersion"].toString(), "1.0.0.1");
    EXPECT_EQ(ver["Comments"].toString(), "拡張リストボックス・コントロール");
    EXPECT_EQ(ver["OriginalFilename"].toString(), "ROWLUX.OCX");

    // The property page is looked up by its own program id and must resolve to its class id.
    const auto page = ControlFactory().find(QStringLiteral("ROWLUX.RowluxPropPage.1"));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->clsid, kPageClsid);
    EXPECT_EQ(page->userTypeName, "Rowlux Property Page");
    EXPECT_EQ(page->entry["Caption"].toString(), "General");
}

// Both forms of id must give the same class. AddItem returning index 0 shows the list already has
// a window when the factory hands the control over.
TEST(RowluxShell, CreatedByProgramIdentifierAndClassIdentifier) {
    for (const char* id : {kProgId, kClsid}) {
        auto c = create(QString::fromLatin1(id));
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->classId(), kClsid);
        EXPECT_NE(qobject_cast<DRowlux*>(c.get()), nullptr);
        // The window exists once the factory hands the control over: items can be added.
        EXPECT_EQ(call(*c, id::AddItem, {QStringLiteral("x")}).value,
                  QVariant::fromValue(qint16(0)));
    }
}

// --- dispatch table ----------------------------------------------------------------------

struct Row {
    // One expected member. readOnly is set only for ListCount and SelCount; parameter names are
    // ignored, because checkRows compares only type, optional and byRef.
    int dispid;
    const char* name;
    MemberKind kind;
    VarType type;
    bool readOnly;
    std::vector<Param> params;
};

// A parameter with an empty name; only its type and its optional and byRef flags are checked.
Param p(VarType t, bool optional = false, bool byRef = false) {
    return {QString(), t, optional, byRef};
}

const std::vector<Row>& dispatchRows() {
    using V = VarType;
    using K = MemberKind;
    // DISPIDs 1 to 19 are the control's own members; the negative ones are stock members served by
    // Control.
    static const std::vector<Row> rows{
        {1, "SortMode", K::Property, V::I2, false, {}},
        {2, "ListCount", K::Property, V::I4, true, {}},
        {3, "ListIndex", K::Property, V::I4, false, {}},
        {4, "MultiSelect", K::Property, V::I2, false, {}},
        {5, "SelCount", K::Property, V::I4, true, {}},
        {6, "Sorted", K::Property, V::Bool, false, {}},
        {7, "TopIndex", K::Property, V::I4, false, {}},
        {8, "ListItemMove", K::Property, V::Bool, false, {}},
        {9, "IntegralHeight", K::Property, V::Bool, false, {}},
        {10,
         "AddItem",
         K::Method,
         V::I2,
         false,
         {p(V::String), p(V::Variant, true), p(V::Variant, true)}},
        {11, "RemoveItem", K::Method, V::Void, false, {p(V::I2)}},
        {12, "Clear", K::Method, V::Void, false, {}},
        {13,
         "InsertItem",
         K::Method,
         V::I2,
         false,
         {p(V::I2), p(V::String), p(V::Variant, true), p(V::Variant, true)}},
        {14, "AddItem1", K::Method, V::Void, false, {p(V::Variant), p(V::Variant, false, true)}},
        {15, "List", K::Property, V::String, false, {p(V::I2)}},
        {16, "Selected", K::Property, V::Bool, false, {p(V::I2)}},
        {17, "ItemFont", K::Property, V::I2, false, {p(V::I2)}},
        {18, "ItemColor", K::Property, V::I2, false, {p(V::I2)}},
        {19, "ItemData", K::Property, V::I4, false, {p(V::I2)}},
        {-512, "Font", K::Property, V::Font, false, {}},
        {-501, "BackColor", K::Property, V::Color, false, {}},
        {-513, "ForeColor", K::Property, V::Color, false, {}},
        {-520, "Appearance", K::Property, V::I2, false, {}},
        {-514, "Enabled", K::Property, V::Bool, false, {}},
        {-550, "Refresh", K::Method, V::Void, false, {}},
        {-552, "AboutBox", K::Method, V::Void, false, {}},
    };
    return rows;
}

const std::vector<Row>& eventRows() {
    using V = VarType;
    using K = MemberKind;
    // The parameter list shared by the three mouse events; EventsArriveByDispid reads the button
    // from the first entry and x from the third.
    const std::vector<Param> mouse{p(V::I2), p(V::I2), p(V::I4), p(V::I4)};
    static const std::vector<Row> rows{
        {1, "MoveListStart", K::Event, V::Void, false, {p(V::I4), p(V::I4), p(V::I4)}},
        {2, "MoveListAppend", K::Event, V::Void, false, {p(V::I4)}},
        {3, "MoveListInsert", K::Event, V::Void, false, {p(V::I4), p(V::I4)}},
        {4, "MoveListRemove", K::Event, V::Void, false, {p(V::I4)}},
        {-600, "Click", K::Event, V::Void, false, {}},
        {-601, "DblClick", K::Event, V::Void, false, {}},
        {-605, "MouseDown", K::Event, V::Void, false, mouse},
        {-607, "MouseUp", K::Event, V::Void, false, mouse},
        {-606, "MouseMove", K::Event, V::Void, false, mouse},
        {-603, "KeyPress", K::Event, V::Void, false, {p(V::I2, false, true)}},
        {-604, "KeyUp", K::Event, V::Void, false, {p(V::I2, false, true), p(V::I2)}},
        {-602, "KeyDown", K::Event, V::Void, false, {p(V::I2, false, true), p(V::I2)}},
    };
    return rows;
}

// Looks each expected row up by DISPID in either the dispatch half or the event half of the table,
// then compares every field. An ASSERT inside the loop returns from the whole function at the
// first missing member or wrong parameter count.
void checkRows(const DispatchTable& table, const std::vector<Row>& rows, bool events) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DispatchMember* m = table.find(row.dispid, events);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, row.name);
        EXPECT_EQ(m->kind, row.kind);
        EXPECT_EQ(m->type, row.type);
        EXPECT_EQ(m->readOnly, row.readOnly);
        ASSERT_EQ(m->params.size(), qsizetype(row.params.size()));
        for (size_t i = 0; i < row.params.size(); ++i) {
            const Param& got = m->params[qsizetype(i)];
            EXPECT_EQ(got.type, row.params[i].type) << i;
            EXPECT_EQ(got.optional, row.params[i].optional) << i;
            EXPECT_EQ(got.byRef, row.params[i].byRef) << i;
        }
    }
}

// Checks both directions: every expected row must exist, and every member in the table must have
// an expected row, so an extra member also fails.
TEST(RowluxShell, DispatchAndEventTablesMatchTheInterfacesBothWays) {
    auto c = create();
    ASSERT_TRUE(c);
    const DispatchTable& table = c->dispatchTable();
    EXPECT_EQ(table.dispatchInterface(), "_DRowlux");
    EXPECT_EQ(table.eventInterface(), "_DRowluxEvents");
    checkRows(table, dispatchRows(), false);
    checkRows(table, eventRows(), true);
    for (const DispatchMember& m : table.members()) {
        const auto& rows = m.kind == MemberKind::Event ? eventRows() : dispatchRows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const Row& r) { return r.dispid == m.dispid; }))
            << "unexpected member " << m.name.toStdString();
    }
}

// The rows made from the one declaration of the surface are the ones the control dispatches.
TEST(RowluxShell, SurfaceTableIsWhatTheDispatchReports) {
    auto c = create();
    ASSERT_TRUE(c);
    orbelo::testing::expectSurfaceIsDispatched(c->dispatchTable(), kRowluxSurface);
}

// --- invoke ------------------------------------------------------------------------------

TEST(RowluxShell, InvokeEveryMemberKind) {
    // AddItem returns the new index each time (0, 1, 2). InsertItem at -5 then puts "zero" first,
    // leaving four items: zero, one, two, three.
    auto c = create();
    ASSERT_TRUE(c);
    // Methods with optional arguments: omitted, a string (counts as omitted), a 32-bit value
    // (its low 16 bits), a by-reference value.
    EXPECT_EQ(toI2(call(*c, id::AddItem, {QStringLiteral("one")}).value), 0);
    EXPECT_EQ(toI2(call(*c, id::AddItem, {QStringLiteral("two"), QStringLiteral("x"), 2}).value),
              1);
    QVariant ref = QVariant::fromValue(qint32(3));
    EXPECT_EQ(toI2(call(*c, id::AddItem, {QStringLiteral("three"), 65537, byRef(ref)}).value), 2);
    EXPECT_EQ(toI2(call(*c, id::InsertItem, {-5, QStringLiteral("zero")}).value), 0);

    EXPECT_EQ(get(*c, id::ListCount).value, QVariant::fromValue(qint32(4)));
    EXPECT_EQ(get(*c, id::List, {0}).value.toString(), "zero");
    // Index 2 is now "two": the string font type counts as omitted and gives 0, and the colour is
    // 2. Index 3 is "three": 65537 & 0xFFFF gives font 1, and the by-reference colour gives 3.
    EXPECT_EQ(get(*c, id::ItemFont, {2}).value, QVariant::fromValue(qint16(0)));
    EXPECT_EQ(get(*c, id::ItemColor, {2}).value, QVariant::fromValue(qint16(2)));
    EXPECT_EQ(get(*c, id::ItemFont, {3}).value, QVariant::fromValue(qint16(1)));
    EXPECT_EQ(get(*c, id::ItemColor, {3}).value, QVariant::fromValue(qint16(3)));

    // Indexed puts.
    ASSERT_TRUE(put(*c, id::ItemData, {1, 77}).ok());
    EXPECT_EQ(get(*c, id::ItemData, {1}).value, QVariant::fromValue(qint32(77)));
    ASSERT_TRUE(put(*c, id::List, {1, QStringLiteral("ONE")}).ok());
    EXPECT_EQ(get(*c, id::List, {1}).value.toString(), "ONE");
    // Rewriting the text of item 1 resets its ItemData from 77 to 0.
    EXPECT_EQ(get(*c, id::ItemData, {1}).value, QVariant::fromValue(qint32(0)));
    EXPECT_EQ(get(*c, id::List, {9}).value.toString(), QString());

    // Single selection: ListIndex selects, SelCount answers -1.
    ASSERT_TRUE(put(*c, id::ListIndex, {2}).ok());
    EXPECT_EQ(get(*c, id::ListIndex).value, QVariant::fromValue(qint32(2)));
    EXPECT_EQ(get(*c, id::Selected, {2}).value, QVariant(true));
    // With MultiSelect 0 (single selection), SelCount answers -1 even though an item is selected.
    EXPECT_EQ(get(*c, id::SelCount).value, QVariant::fromValue(qint32(-1)));

    // Booleans as -1 / 0.
    ASSERT_TRUE(put(*c, id::ListItemMove, {-1}).ok());
    EXPECT_EQ(get(*c, id::ListItemMove).value, QVariant(true));
    // True reads back as -1 when converted to a 16-bit integer.
    EXPECT_EQ(toI2(get(*c, id::ListItemMove).value), -1);

    // AddItem1 accepts its arguments, by reference too, and changes nothing.
    QVariant out = 5;
    ASSERT_TRUE(call(*c, id::AddItem1, {1, byRef(out)}).ok());
    EXPECT_EQ(out, QVariant(5));

    // RemoveItem(-1) still removes one item, so the count drops from 4 to 3.
    call(*c, id::RemoveItem, {-1});
    EXPECT_EQ(get(*c, id::ListCount).value, QVariant::fromValue(qint32(3)));
    call(*c, id::Clear);
    EXPECT_EQ(get(*c, id::ListCount).value, QVariant::fromValue(qint32(0)));
    EXPECT_TRUE(call(*c, id::Refresh).ok());

    // Stock properties.
    ASSERT_TRUE(put(*c, id::BackColor, {QVariant::fromValue(qint32(0x0000ff))}).ok());
    // BackColor 0x0000ff is stored and read back unchanged as 0xff.
    EXPECT_EQ(get(*c, id::BackColor).value, QVariant::fromValue(qint32(0xff)));
    QFont f = c->font();
    f.setPointSize(15);
    ASSERT_TRUE(put(*c, id::Font, {f}).ok());
    EXPECT_EQ(get(*c, id::Font).value.value<QFont>().pointSize(), 15);
    ASSERT_TRUE(put(*c, id::Enabled, {false}).ok());
    EXPECT_FALSE(c->isEnabled());
}

// The width of 3175 stays and the height is snapped, because IntegralHeight defaults to on.
// Proposing the snapped extent again returns it unchanged, and with the rule off the proposal is
// taken as given.
TEST(RowluxShell, ProposedExtentIsSnappedToWholeItems) {
    auto c = create();
    ASSERT_TRUE(c);
    const QSize taken = c->setExtentHimetric({3175, 2646});
    EXPECT_EQ(taken.width(), 3175);
    EXPECT_EQ(c->setExtentHimetric(taken), taken); // the rule is stable
    ASSERT_TRUE(put(*c, id::IntegralHeight, {false}).ok());
    EXPECT_EQ(c->setExtentHimetric({3175, 2646}), QSize(3175, 2646));
}

// A form sizes its controls while it is still hidden: the control must take, snap and
// answer the same size as on a shown form, and come up with it.
struct Sizing {
    const char* what;
    std::function<QSize(Control&)> steps; // the extent the control answered last
    bool snapped;                         // the answer differs from the proposed height
};

// 3175 / 2540 inch * 96 = 120 px, and 2646 / 2540 * 96 rounds to 100 px.
const QSize kProposed{3175, 2646}; // 120 x 100 px at 96 dpi

// Each row leaves the control at some extent and returns the extent it answered last. Snapped rows
// expect a height other than kProposed's; the last row, with the rule off, expects the height
// within 30.
const std::vector<Sizing>& sizings() {
    static const std::vector<Sizing> rows{
        {"proposed extent", [](Control& c) { return c.setExtentHimetric(kProposed); }, true},
        {"IntegralHeight switched on",
         [](Control& c) {
             EXPECT_TRUE(put(c, id::IntegralHeight, {false}).ok());
             c.setExtentHimetric(kProposed);
             EXPECT_TRUE(put(c, id::IntegralHeight, {true}).ok());
             return c.extentHimetric();
         },
         true},
        {"font change",
         [](Control& c) {
             c.setExtentHimetric(kProposed);
             QFont f = c.font();
             f.setPixelSize(23);
             EXPECT_TRUE(put(c, id::Font, {f}).ok());
             return c.extentHimetric();
         },
         true},
        {"IntegralHeight off",
         [](Control& c) {
             EXPECT_TRUE(put(c, id::IntegralHeight, {false}).ok());
             return c.setExtentHimetric(kProposed);
         },
         false},
    };
    return rows;
}

// What one run observed: the answered extent, the pixel size after showing, and the list's
// geometry and the control's rect, which must be equal.
struct SizedOnForm {
    QSize answer;
    QSize shownSize;
    QRect listGeometry;
    QRect controlRect;
};

// Where the control is while the container sizes it.
enum class Place { ShownForm, HiddenForm, TopLevel };

// Creates the control on a 400 x 300 form that is shown or hidden, or as a top-level widget, and
// runs the row's steps before the form is shown. It then shows everything and lets events run. The
// extent must be the same before and after showing, and the control must have exactly one direct
// child, the list.
SizedOnForm sizeOnForm(const Sizing& row, Place place) {
    orbelo::testing::qtApp();
    QWidget form;
    form.resize(400, 300);
    if (place == Place::ShownForm)
        form.show();
    QString error;
    // owned is declared after form, so the control is deleted before its parent form goes out of
    // scope.
    std::unique_ptr<Control> owned(ControlFactory().createControl(
        QString::fromLatin1(kProgId), place == Place::TopLevel ? nullptr : &form, &error));
    Control* c = owned.get();
    EXPECT_NE(c, nullptr) << error.toStdString();
    if (!c)
        return {};
    if (place != Place::TopLevel)
        c->show(); // shown with the form
    SizedOnForm out;
    out.answer = row.steps(*c);
    EXPECT_EQ(c->extentHimetric(), out.answer) << "answered one size, took another";
    if (place == Place::TopLevel)
        c->show();
    else
        form.show();
    // Lets pending events run, including resize events held while hidden, before any size is read.
    QCoreApplication::processEvents();
    out.shownSize = c->size();
    const auto children = c->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(children.size(), 1);
    out.listGeometry = children.value(0) ? children.value(0)->geometry() : QRect();
    out.controlRect = c->rect();
    EXPECT_EQ(c->extentHimetric(), out.answer) << "came up with another size";
    return out;
}

class SizingOnForm : public ::testing::TestWithParam<std::tuple<std::size_t, Place>> {};

// Hidden-form and top-level runs are compared with a fresh shown-form run of the same row: the
// answered extent and the shown pixel size must match exactly.
TEST_P(SizingOnForm, ControlKeepsTheSnappedSizeWhetherOrNotItHasBeenShown) {
    const auto [row, place] = GetParam();
    const Sizing& s = sizings()[row];
    SCOPED_TRACE(s.what);
    const SizedOnForm got = sizeOnForm(s, place);
    EXPECT_EQ(got.listGeometry, got.controlRect) << "the list must fill the control";
    // 30 HIMETRIC is about 1.1 px at 96 dpi.
    EXPECT_NEAR(got.answer.width(), kProposed.width(), 30);
    if (s.snapped)
        EXPECT_NE(got.answer.height(), kProposed.height());
    else
        EXPECT_NEAR(got.answer.height(), kProposed.height(), 30);
    if (place != Place::ShownForm) {
        const SizedOnForm reference = sizeOnForm(s, Place::ShownForm);
        EXPECT_EQ(got.answer, reference.answer);
        EXPECT_EQ(got.shownSize, reference.shownSize);
    }
}

// Gives names such as "2_HiddenForm" from the row index and the place.
std::string sizingName(const ::testing::TestParamInfo<SizingOnForm::ParamType>& info) {
    static const char* const places[]{"ShownForm", "HiddenForm", "TopLevel"};
    return std::to_string(std::get<0>(info.param)) + "_" + places[int(std::get<1>(info.param))];
}

// Four sizing rows times three places gives twelve cases.
INSTANTIATE_TEST_SUITE_P(Forms, SizingOnForm,
                         ::testing::Combine(::testing::Range(std::size_t(0), sizings().size()),
                                            ::testing::Values(Place::ShownForm, Place::HiddenForm,
                                                              Place::TopLevel)),
                         sizingName);

// Both read-only members reject a put with code 383, and the failed puts must not mark the control
// modified.
TEST(RowluxShell, PutOnReadOnlyPropertiesRaises383) {
    auto c = create();
    ASSERT_TRUE(c);
    for (int dispid : {id::ListCount, id::SelCount}) {
        const InvokeResult r = put(*c, dispid, {1});
        ASSERT_FALSE(r.ok()) << dispid;
        EXPECT_EQ(r.error->code, 383);
    }
    EXPECT_FALSE(c->isModified());
}

// A successful put marks the control modified and raises OnChanged exactly once, with the member's
// DISPID. A put of ItemColor at index 9 on an empty list still succeeds and marks the control
// modified.
TEST(RowluxShell, PutsMarkModifiedAndNotifyWithTheDispid) {
    auto c = create();
    ASSERT_TRUE(c);
    QSignalSpy spy(c.get(), &Control::OnChanged);
    ASSERT_TRUE(put(*c, id::MultiSelect, {1}).ok());
    EXPECT_TRUE(c->isModified());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), id::MultiSelect);
    c->setModifiedFlag(false);
    ASSERT_TRUE(put(*c, id::ItemColor, {9, 1}).ok()); // bad index: still marked
    EXPECT_TRUE(c->isModified());
}

// One click at (5, 3) over the single item must give MouseDown, MouseUp and Click, in that order.
// Arguments are dereferenced because some event parameters are by reference. seen[1] is MouseUp,
// with button 1 and x 5.
TEST(RowluxShell, EventsArriveByDispid) {
    auto c = create();
    ASSERT_TRUE(c);
    c->show();
    call(*c, id::AddItem, {QStringLiteral("a")});
    std::vector<std::pair<int, QVariantList>> seen;
    ASSERT_TRUE(connectEvents(*c, nullptr, [&](int dispid, const QVariantList& args) {
        QVariantList values;
        for (const QVariant& a : args)
            values << deref(a);
        seen.emplace_back(dispid, values);
    }));
    // The list is the control's scroll-area child; the click goes to its viewport, where the list
    // receives mouse input.
    QWidget* viewport = c->findChild<QAbstractScrollArea*>()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
    std::vector<int> ids;
    for (const auto& e : seen)
        ids.push_back(e.first);
    EXPECT_EQ(ids, (std::vector<int>{events::MouseDown, events::MouseUp, events::Click}));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(toI2(seen[1].second[0]), 1); // left button
    EXPECT_EQ(toI4(seen[1].second[2]), 5);
    c->hide();
}

// --- persistence -------------------------------------------------------------------------

TEST(RowluxShell, NewControlBagHoldsTheStockBlockThenTheListDefaults) {
    // The names follow DoPropExchange: the framework block first, then the five list properties in
    // exchange order, each saved as a qint16 with its default.
    auto c = create();
    ASSERT_TRUE(c);
    PropertyBag bag;
    c->save(bag);
    EXPECT_EQ(bag.names(), (QStringList{"_Version", "_ExtentX", "_ExtentY", "ForeColor",
                                        "BackColor", "Font", "Enabled", "Appearance", "MultiSelect",
                                        "Sorted", "ListItemMove", "SortMode", "IntegralHeight"}));
    EXPECT_EQ(bag.value("_Version").value<qint32>(), 0x10000);
    const std::vector<std::pair<const char*, int>> defaults{{"MultiSelect", 0},
                                                            {"Sorted", 0},
                                                            {"ListItemMove", 0},
                                                            {"SortMode", 0},
                                                            {"IntegralHeight", 1}};
    for (const auto& [name, value] : defaults) {
        EXPECT_EQ(bag.value(name).metaType(), QMetaType::fromType<qint16>()) << name;
        EXPECT_EQ(bag.value(name).value<qint16>(), value) << name;
    }
}

TEST(RowluxShell, RoundTripResetAndTheStyleOfTheNextWindow) {
    auto c = create();
    ASSERT_TRUE(c);
    ASSERT_TRUE(put(*c, id::MultiSelect, {2}).ok());
    ASSERT_TRUE(put(*c, id::Sorted, {true}).ok());
    ASSERT_TRUE(put(*c, id::SortMode, {7}).ok());
    ASSERT_TRUE(put(*c, id::IntegralHeight, {false}).ok());
    ASSERT_TRUE(put(*c, id::Appearance, {0}).ok());
    // The running list keeps the style it was made with.
    EXPECT_EQ(get(*c, id::SelCount).value, QVariant::fromValue(qint32(-1)));

    PropertyBag bag;
    c->save(bag);
    // The bag is written to JSON text and read back, so the values must survive that form, not
    // just the in-memory bag.
    const auto text = PropertyBag::fromJson(bag.toJson());
    ASSERT_TRUE(text.has_value());
    auto d = create(QString::fromLatin1(kProgId), &*text);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isModified());
    EXPECT_EQ(get(*d, id::MultiSelect).value, QVariant::fromValue(qint16(2)));
    EXPECT_EQ(get(*d, id::Sorted).value, QVariant(true));
    EXPECT_EQ(get(*d, id::SortMode).value, QVariant::fromValue(qint16(7)));
    EXPECT_EQ(get(*d, id::IntegralHeight).value, QVariant(false));
    EXPECT_EQ(get(*d, id::Appearance).value, QVariant::fromValue(qint16(0)));
    EXPECT_EQ(get(*d, id::ListCount).value,
              QVariant::fromValue(qint32(0))); // items are not persisted
    // Made with the extended style: SelCount counts.
    EXPECT_EQ(get(*d, id::SelCount).value, QVariant::fromValue(qint32(0)));

    // resetState must bring every saved value back to a new control's; only _ExtentY is copied
    // over before the two bags are compared.
    d->resetState();
    PropertyBag reset;
    d->save(reset);
    PropertyBag fresh;
    create()->save(fresh);
    reset.set("_ExtentY", fresh.value("_ExtentY")); // the height rule depends on the font
    EXPECT_EQ(reset, fresh);
}

// --- property page, browser texts, about box ---------------------------------------------

TEST(RowluxShell, PropertyPageLayoutAndTexts) {
    // Positions are converted from dialog units with the same font the page uses. Sizes of the
    // check boxes are not checked, because checkBox enlarges them to their size hint. The labels
    // are listed in the order the page creates them.
    auto c = create();
    ASSERT_TRUE(c);
    QString error;
    std::unique_ptr<PropertyPage> page(
        ControlFactory().createPropertyPage(kPageClsid, nullptr, &error));
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_EQ(page->caption(), "General");
    const QFont font = controlDialogFont();
    EXPECT_EQ(page->size(), dluToPixels(font, QSize(250, 84)));

    QStringList labels;
    for (QLabel* l : page->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"ソート", "選択方法", "アイテム移動", "IntegralHeight"}));

    auto* combo = page->findChild<QComboBox*>("203");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "0 - 単数選択 ");
    EXPECT_EQ(combo->itemText(1), "1 - 複数選択 ");
    EXPECT_EQ(combo->itemText(2), "2 - 拡張複数選択");
    EXPECT_EQ(combo->pos(), dluToPixels(font, QRect(120, 6, 69, 39)).topLeft());
    for (const auto& [id, rect] : std::vector<std::pair<const char*, QRect>>{
             {"202", {12, 9, 10, 11}}, {"205", {12, 30, 10, 10}}, {"206", {12, 50, 10, 12}}}) {
        auto* box = page->findChild<QCheckBox*>(id);
        ASSERT_NE(box, nullptr) << id;
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->pos(), dluToPixels(font, rect).topLeft()) << id;
    }
}

// Values set on the control fill the page on setObjects without making it dirty. Changing all four
// widgets makes the page dirty, and apply writes every one of them back.
TEST(RowluxShell, PropertyPageIsBoundBothWays) {
    auto c = create();
    ASSERT_TRUE(c);
    ASSERT_TRUE(put(*c, id::Sorted, {true}).ok());
    ASSERT_TRUE(put(*c, id::MultiSelect, {1}).ok());
    std::unique_ptr<PropertyPage> page(ControlFactory().createPropertyPage(kPageClsid, nullptr));
    ASSERT_TRUE(page);
    page->setObjects({c.get()});
    auto* sorted = page->findChild<QCheckBox*>("202");
    auto* combo = page->findChild<QComboBox*>("203");
    auto* move = page->findChild<QCheckBox*>("205");
    auto* integral = page->findChild<QCheckBox*>("206");
    EXPECT_TRUE(sorted->isChecked());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(move->isChecked());
    EXPECT_TRUE(integral->isChecked());
    EXPECT_FALSE(page->isDirty());

    combo->setCurrentIndex(2); // "2 - 拡張複数選択"
    sorted->setChecked(false);
    move->setChecked(true);
    integral->setChecked(false);
    EXPECT_TRUE(page->isDirty());
    ASSERT_TRUE(page->apply());
    EXPECT_EQ(get(*c, id::MultiSelect).value, QVariant::fromValue(qint16(2)));
    EXPECT_EQ(get(*c, id::Sorted).value, QVariant(false));
    EXPECT_EQ(get(*c, id::ListItemMove).value, QVariant(true));
    EXPECT_EQ(get(*c, id::IntegralHeight).value, QVariant(false));

    // The standard font page is offered second.
    std::unique_ptr<PropertyPage> fontPage(
        ControlFactory().createPropertyPage(c->propertyPageIds().value(1), nullptr));
    ASSERT_TRUE(fontPage);
    EXPECT_EQ(fontPage->caption(), "Font");
}

// MultiSelect 5 has no predefined text, so displayString shows the number. Appearance reads "1 -
// 3D" at its default, and SortMode, with no predefined values, reads "0".
TEST(RowluxShell, PropertyBrowserTexts) {
    auto c = create();
    ASSERT_TRUE(c);
    QStringList texts;
    for (const auto& v : c->predefinedValues(id::MultiSelect))
        texts << v.text;
    EXPECT_EQ(texts, (QStringList{"0 - なし", "1 - 複数選択", "2 - 拡張複数選択"}));
    texts.clear();
    for (const auto& v : c->predefinedValues(id::Appearance))
        texts << v.text;
    EXPECT_EQ(texts, (QStringList{"0 - ﾌﾗｯﾄ", "1 - 3D"}));
    EXPECT_TRUE(c->predefinedValues(id::Font).isEmpty());

    const std::vector<std::pair<int, QString>> shown{
        {0, "0 - なし"}, {1, "1 - 複数選択"}, {2, "2 - 拡張複数選択"}, {5, "5"}};
    for (const auto& [value, text] : shown) {
        ASSERT_TRUE(put(*c, id::MultiSelect, {value}).ok());
        EXPECT_EQ(c->displayString(id::MultiSelect), text);
    }
    EXPECT_EQ(c->displayString(id::Appearance), "1 - 3D");
    EXPECT_EQ(c->displayString(id::SortMode), "0");
}

// The dialog's size and its OK button must sit at the dialog-unit layout in the dialog font.
TEST(RowluxShell, AboutBox) {
    auto c = create();
    ASSERT_TRUE(c);
    std::unique_ptr<QDialog> box(c->createAboutBox(nullptr));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "About Rowlux Control");
    EXPECT_EQ(box->findChild<QLabel*>("text")->text(), "Rowlux Control, Version 1.02");
    EXPECT_EQ(box->size(), dluToPixels(controlDialogFont(), QSize(260, 55)));
    EXPECT_EQ(box->findChild<QPushButton*>("ok")->geometry(),
              dluToPixels(controlDialogFont(), QRect(221, 7, 32, 14)));

    QString seen;
    // Closes the modal dialog that the AboutBox call opens and records its title, so the call can
    // return.
    orbelo::testing::closeNextModal([&](QWidget* w) { seen = w->windowTitle(); });
    EXPECT_TRUE(call(*c, id::AboutBox).ok());
    EXPECT_EQ(seen, "About Rowlux Control");
}

} // namespace
