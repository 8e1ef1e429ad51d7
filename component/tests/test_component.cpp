// The component layer on its own: automation value conversion, Invoke's member kinds and
// errors, events by DISPID, what a surface table makes (dispatch rows, typed calls), the
// property bag text, the factory's errors and dialog units.

#include "QtTestApp.h"
#include "SurfaceCheck.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/ControlCalls.h"
#include "orbelo/component/DialogUnits.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/DispatchRows.h"
#include "orbelo/component/Factory.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>

using namespace orbelo::component;

namespace {

// --- coerce ------------------------------------------------------------------------------

struct CoerceCase {
    const char* what;
    QVariant in;
    VarType type;
    QVariant out; // invalid when an error is expected
    // Expected DispatchError code; zero means the conversion must succeed and yield out.
    int error;
};

class Coerce : public ::testing::TestWithParam<CoerceCase> {};

// Checks both outcomes of coerce. On success the result must match out in value and in QVariant
// type, so an I2 result has to carry qint16 and not int. On failure no value comes back and e
// holds the code.
TEST_P(Coerce, ConvertsOrFails) {
    const CoerceCase& c = GetParam();
    DispatchError e;
    const auto r = coerce(c.in, c.type, &e);
    if (c.error) {
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ(e.code, c.error);
    } else {
        ASSERT_TRUE(r.has_value()) << e.description.toStdString();
        EXPECT_EQ(r->metaType(), c.out.metaType());
        EXPECT_EQ(*r, c.out);
    }
}

// s16 and s32 pin the QVariant's type to qint16 or qint32, which the type comparison in
// ConvertsOrFails depends on.
QVariant s16(int v) {
    return QVariant::fromValue(qint16(v));
}
QVariant s32(int v) {
    return QVariant::fromValue(qint32(v));
}

// Worked cases: 32768 is one past the qint16 maximum, hence overflow; 2.5 becomes 2 under
// round-half-to-even; the text " 12 " converts despite its blanks; an empty QVariant becomes 0; an
// omitted argument is accepted only where the target type is Variant.
INSTANTIATE_TEST_SUITE_P(
    Table, Coerce,
    ::testing::Values(
        CoerceCase{"i4 to i2", s32(-7), VarType::I2, s16(-7), 0},
        CoerceCase{"i4 overflow", s32(32768), VarType::I2, {}, kErrOverflow},
        CoerceCase{"true is -1", true, VarType::I2, s16(-1), 0},
        CoerceCase{"false is 0", false, VarType::I4, s32(0), 0},
        CoerceCase{"numeric text", QStringLiteral(" 12 "), VarType::I2, s16(12), 0},
        CoerceCase{"other text", QStringLiteral("x"), VarType::I4, {}, kErrTypeMismatch},
        CoerceCase{"real rounds to even", 2.5, VarType::I2, s16(2), 0},
        CoerceCase{"empty is 0", QVariant(), VarType::I2, s16(0), 0},
        CoerceCase{"-1 is true", s16(-1), VarType::Bool, QVariant(true), 0},
        CoerceCase{"1 is true", s32(1), VarType::Bool, QVariant(true), 0},
        CoerceCase{"0 is false", s16(0), VarType::Bool, QVariant(false), 0},
        CoerceCase{"number to text", s32(-5), VarType::String, QVariant(QStringLiteral("-5")), 0},
        CoerceCase{"omitted required", omitted(), VarType::I2, {}, kErrNotOptional},
        CoerceCase{"omitted variant", omitted(), VarType::Variant, omitted(), 0}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so "i4 to i2"
        // becomes i4_to_i2.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// coerce converts what a ByRef points at, here the text "42" to a qint32; toI2 gives Boolean true
// as -1.
TEST(Coerce, FollowsReferences) {
    QVariant target = QStringLiteral("42");
    EXPECT_EQ(coerce(byRef(target), VarType::I4), std::optional<QVariant>(s32(42)));
    EXPECT_EQ(toI2(true), -1);
}

// --- a small control ---------------------------------------------------------------------

class Gadget : public Control {
    Q_OBJECT
public:
    // Turns on the Enabled and Appearance stock properties, which stockMembers and save rely on
    // below, and has the stock events raised from this widget's own input.
    Gadget() {
        setStockProperties(kStockEnabled | kStockAppearance);
        raiseStockEventsFrom(this);
    }
    const DispatchTable& dispatchTable() const override;
    QString classId() const override { return QStringLiteral("{GADGET}"); }
    QDialog* createAboutBox(QWidget* parent) override {
        AboutBoxLayout s;
        s.caption = QStringLiteral("About Gadget");
        s.text = QStringLiteral("Gadget, Version 1");
        return makeAboutBox(s, parent);
    }
    // Emits the custom signal that the dispatch table maps to event DISPID 1.
    void move(int n) { emit Moved(n); }

    // Plain state that the dispatch lambdas read and write through self().
    qint16 value = 0;
    bool flag = false;
    QStringList items{QStringLiteral("a"), QStringLiteral("b")};
    // Arguments of the last Add call exactly as Invoke passed them, so tests can see omitted
    // placeholders.
    QVariantList lastArgs;

signals:
    void Moved(int count);
};

// Downcast used by every row's call and put; it holds because the table built from these rows is
// returned only by Gadget::dispatchTable.
Gadget& self(Control& c) {
    return static_cast<Gadget&>(c);
}

// Builds the rows by reusing d and resetting it to {} before each member, so no field carries over
// from one row to the next. Count, Value, Item and Flag are properties, with Count read-only. Add
// and Ref are methods. Moved is an event whose DISPID 1 repeats property Count's, which the table
// allows between an event and a non-event.
std::vector<DispatchMember> gadgetMembers() {
    std::vector<DispatchMember> m;
    DispatchMember d;
    d = {};
    d.dispid = 1, d.name = "Count", d.kind = MemberKind::Property, d.type = VarType::I4;
    d.readOnly = true;
    d.call = [](Control& c, const QVariantList&) { return QVariant(self(c).items.size()); };
    m.push_back(d);
    d = {};
    d.dispid = 2, d.name = "Value", d.kind = MemberKind::Property, d.type = VarType::I2;
    d.call = [](Control& c, const QVariantList&) { return QVariant::fromValue(self(c).value); };
    d.put = [](Control& c, const QVariantList&, const QVariant& v) {
        self(c).value = v.value<qint16>();
    };
    m.push_back(d);
    d = {};
    d.dispid = 3, d.name = "Item", d.kind = MemberKind::Property, d.type = VarType::String;
    // A parameter on a property makes it indexed: get takes the index, put takes the index and
    // then the new value.
    d.params = {{"index", VarType::I2}};
    d.call = [](Control& c, const QVariantList& a) {
        return QVariant(self(c).items.value(a[0].value<qint16>()));
    };
    d.put = [](Control& c, const QVariantList& a, const QVariant& v) {
        self(c).items[a[0].value<qint16>()] = v.toString();
    };
    m.push_back(d);
    d = {};
    d.dispid = 4, d.name = "Add", d.kind = MemberKind::Method, d.type = VarType::I2;
    // The third field marks a parameter optional; Invoke fills left-out optional ones with
    // omitted(), so the call always sees three arguments.
    d.params = {{"item", VarType::String},
                {"ftype", VarType::Variant, true},
                {"color", VarType::Variant, true}};
    d.call = [](Control& c, const QVariantList& a) {
        self(c).lastArgs = a;
        self(c).items << a[0].toString();
        return QVariant(int(self(c).items.size() - 1));
    };
    m.push_back(d);
    d = {};
    d.dispid = 5, d.name = "Ref", d.kind = MemberKind::Method;
    // The fourth field marks pp1 by reference: the call writes twice p1 through the ByRef's target
    // into the caller's QVariant.
    d.params = {{"p1", VarType::Variant}, {"pp1", VarType::Variant, false, true}};
    d.call = [](Control&, const QVariantList& a) {
        *a[1].value<ByRef>().target = QVariant(toI4(a[0]) * 2);
        return QVariant();
    };
    m.push_back(d);
    d = {};
    d.dispid = 6, d.name = "Grow", d.kind = MemberKind::Method;
    // Throws so that the test can see Invoke turn std::bad_alloc into error 7.
    d.call = [](Control&, const QVariantList&) -> QVariant { throw std::bad_alloc(); };
    m.push_back(d);
    d = {};
    d.dispid = 7, d.name = "Flag", d.kind = MemberKind::Property, d.type = VarType::Bool;
    d.call = [](Control& c, const QVariantList&) { return QVariant(self(c).flag); };
    d.put = [](Control& c, const QVariantList&, const QVariant& v) { self(c).flag = v.toBool(); };
    m.push_back(d);
    d = {};
    d.dispid = 1, d.name = "Moved", d.kind = MemberKind::Event;
    d.params = {{"count", VarType::I4}};
    // Signal signature through which connectEvents routes Moved to DISPID 1.
    d.signal = "Moved(int)";
    m.push_back(d);
    // Appending the stock event rows lets key and mouse events such as DISPID_KEYDOWN reach
    // connectEvents handlers.
    for (DispatchMember& e : Control::stockEvents())
        m.push_back(e);
    return m;
}

const DispatchTable& Gadget::dispatchTable() const {
    // Built once on first use and shared by every Gadget.
    static const DispatchTable t("_DGadget", "_DGadgetEvents", gadgetMembers());
    return t;
}

// Count starts at 2 from the initial items a and b. Putting read-only Count fails with 383, and
// Item without its index reports a wrong argument count. A put of -1 stores true in Flag, which
// reads back as true and which toI2 shows as -1.
TEST(Invoke, PropertiesIndexedPropertiesAndReadOnly) {
    Gadget g;
    EXPECT_EQ(Invoke(g, 1, kInvokePropertyGet).value, s32(2));
    const InvokeResult ro = Invoke(g, 1, kInvokePropertyPut, {5});
    ASSERT_FALSE(ro.ok());
    EXPECT_EQ(ro.error->code, 383);
    EXPECT_EQ(ro.error->description.left(21), "Property is read-only");

    ASSERT_TRUE(Invoke(g, 3, kInvokePropertyPut, {1, QStringLiteral("B")}).ok());
    EXPECT_EQ(Invoke(g, 3, kInvokePropertyGet, {1}).value.toString(), "B");
    EXPECT_EQ(Invoke(g, 3, kInvokePropertyGet, {}).error->code, kErrWrongArgCount);

    ASSERT_TRUE(Invoke(g, 7, kInvokePropertyPut, {-1}).ok()); // a Boolean as -1
    EXPECT_EQ(Invoke(g, 7, kInvokePropertyGet).value, QVariant(true));
    EXPECT_EQ(toI2(Invoke(g, 7, kInvokePropertyGet).value), -1);
    ASSERT_TRUE(Invoke(g, 7, kInvokePropertyPut, {0}).ok());
    EXPECT_FALSE(g.flag);

    // Lookup by name matches "value" to member Value, and the text "9" is coerced to the
    // property's I2 type.
    ASSERT_TRUE(InvokeByName(g, u"value", kInvokePropertyPut, {QStringLiteral("9")}).ok());
    EXPECT_EQ(g.value, 9);
}

// With only the required item passed, both optional parameters arrive as omitted markers. An
// omitted() passed in the middle stays omitted while the value after it still arrives.
TEST(Invoke, OptionalArgumentsArriveOmitted) {
    Gadget g;
    ASSERT_TRUE(Invoke(g, 4, kInvokeMethod, {QStringLiteral("c")}).ok());
    ASSERT_EQ(g.lastArgs.size(), 3);
    EXPECT_TRUE(isOmitted(g.lastArgs[1]));
    EXPECT_TRUE(isOmitted(g.lastArgs[2]));
    ASSERT_TRUE(Invoke(g, 4, kInvokeMethod, {QStringLiteral("d"), omitted(), 2}).ok());
    EXPECT_TRUE(isOmitted(g.lastArgs[1]));
    EXPECT_EQ(g.lastArgs[2], QVariant(2));
    EXPECT_EQ(Invoke(g, 4, kInvokeMethod, {}).error->code, kErrWrongArgCount);
}

TEST(Invoke, ByReferenceArgumentsReachTheCaller) {
    Gadget g;
    QVariant out;
    ASSERT_TRUE(Invoke(g, 5, kInvokeMethod, {21, byRef(out)}).ok());
    EXPECT_EQ(out, QVariant(42));
}

TEST(Invoke, OutOfMemoryIsError7WithItsDescription) {
    Gadget g;
    const InvokeResult r = Invoke(g, 6, kInvokeMethod);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->code, 7);
    EXPECT_EQ(r.error->description, "Out of memory");
}

// The handler gets each event's DISPID and arguments, which may be ByRef wrappers. It derefs them
// for the record and writes 0 through KeyPress's first argument to swallow the key.
TEST(Events, DeliveredByDispidWithByReferenceWriteBack) {
    Gadget g;
    std::vector<std::pair<int, QVariantList>> seen;
    ASSERT_TRUE(connectEvents(g, nullptr, [&](int dispid, const QVariantList& args) {
        QVariantList values;
        for (const QVariant& a : args)
            values << deref(a);
        seen.emplace_back(dispid, values);
        if (dispid == DISPID_KEYPRESS)
            *args[0].value<ByRef>().target = 0; // swallow the key
    }));
    g.move(3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 1);
    EXPECT_EQ(seen[0].second, QVariantList{3});

    seen.clear();
    // Shift+A must give KeyDown with key code 0x41 and shift state 1, then KeyPress, in that
    // order.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(&g, &press);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, DISPID_KEYDOWN);
    EXPECT_EQ(toI2(seen[0].second[0]), 0x41);
    EXPECT_EQ(toI2(seen[0].second[1]), 1);
    EXPECT_EQ(seen[1].first, DISPID_KEYPRESS);

    // Keys carry their own virtual-key codes; a key without one is passed on, not swallowed.
    const struct {
        int key;
        QString text;
        short code;
        size_t events;
    } keys[]{{Qt::Key_CapsLock, {}, 0x14, 1},
             {Qt::Key_NumLock, {}, 0x90, 1},
             {Qt::Key_Semicolon, QStringLiteral(";"), 0, 2}};
    // CapsLock and NumLock carry no text and raise only KeyDown; the semicolon has text, so
    // KeyPress follows even though its KeyDown code is 0.
    for (const auto& k : keys) {
        seen.clear();
        QKeyEvent e(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
        QApplication::sendEvent(&g, &e);
        ASSERT_EQ(seen.size(), k.events) << k.key;
        EXPECT_EQ(toI2(seen[0].second[0]), k.code) << k.key;
    }
}

// Press at (5, 5) and release at (6, 5) both fall inside the 50 by 20 widget, so one Click
// follows. A double-click press raises DblClick, and its release adds a MouseUp but no second
// Click.
TEST(Events, ClickIsPressAndReleaseOnTheControl) {
    Gadget g;
    g.resize(50, 20);
    QSignalSpy click(&g, &Control::Click);
    QSignalSpy dbl(&g, &Control::DblClick);
    QSignalSpy up(&g, &Control::MouseUp);
    auto send = [&](QEvent::Type t, QPoint p) {
        QMouseEvent e(t, p, g.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&g, &e);
    };
    send(QEvent::MouseButtonPress, {5, 5});
    send(QEvent::MouseButtonRelease, {6, 5});
    EXPECT_EQ(click.size(), 1);
    send(QEvent::MouseButtonDblClick, {5, 5});
    send(QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(dbl.size(), 1);
    EXPECT_EQ(click.size(), 1);
    ASSERT_EQ(up.size(), 2);
    // The second MouseUp carries 1 as its first argument and 5, from the release at (5, 5), as its
    // third.
    EXPECT_EQ(up[1][0].value<short>(), 1);
    EXPECT_EQ(up[1][2].toInt(), 5);
}

// With Enabled and Appearance set, stockMembers yields four members. save writes three leading
// entries and then the stock properties in the order listed. A stock put marks the control
// modified, and resetState restores Appearance's default 1 and clears the flag.
TEST(Stock, MembersExchangeAndPutsMarkModified) {
    Gadget g;
    const auto stock = Control::stockMembers(g.stockProperties());
    ASSERT_EQ(stock.size(), 4u); // Appearance, Enabled, Refresh, AboutBox
    PropertyBag bag;
    g.save(bag);
    EXPECT_EQ(bag.names(),
              (QStringList{"_Version", "_ExtentX", "_ExtentY", "Enabled", "Appearance"}));
    EXPECT_EQ(g.Appearance(), 1);
    g.SetAppearance(0);
    EXPECT_TRUE(g.isModified());
    g.resetState();
    EXPECT_EQ(g.Appearance(), 1);
    EXPECT_FALSE(g.isModified());
}

// --- a surface table and what is made from it --------------------------------------------

// clang-format off
#define PROBE_SURFACE(X)                                                                   \
    X(PROPERTY, 1, Value, qint16)                                                          \
    X(PROPERTY_GET, 2, Count, qint32)                                                      \
    X(PROPERTY, 3, Item, QString, (qint16, index))                                         \
    X(METHOD, 4, Add, qint16, (QString, item), (QVariant, tag, optional))                  \
    X(METHOD, 5, Twice, void, (QVariant, in), (QVariant&, out))                            \
    X(METHOD, 6, Grow, qint16)                                                             \
    X(EVENT, 1, Moved, (qint32, count))                                                    \
    X(STOCK_PROPERTY, -514, Enabled, bool)                                                 \
    X(STOCK_EVENT, -600, Click)                                                            \
    X(DIRECT, Joined, QString, (QString, separator))
// clang-format on

} // namespace

// ORBELO_SURFACE_VIRTUAL turns each PROBE_SURFACE row into virtual member declarations. The same
// table also feeds kProbeSurface, Probe's dispatch rows and ProbeCalls' typed members, so one list
// defines all four.
class DProbe {
public:
    virtual ~DProbe() = default;
    PROBE_SURFACE(ORBELO_SURFACE_VIRTUAL)
};
Q_DECLARE_INTERFACE(DProbe, "org.orbelo.test.DProbe")

namespace {

// Compile-time description of the rows; the static_assert rejects the build if two members clash
// on a DISPID.
constexpr SurfaceMember kProbeSurface[] = {PROBE_SURFACE(ORBELO_SURFACE_DESCRIBE)};
static_assert(surfaceDispidsUnique(kProbeSurface));
// A method and an event may share a DISPID; a method and a property may not.
constexpr SurfaceMember kTwice[] = {{SurfaceKind::Method, 4, "A", 0, false},
                                    {SurfaceKind::Event, 4, "B", 0, false},
                                    {SurfaceKind::Property, 4, "C", 0, false}};
// Method 4 and event 4 may coexist, but property 4 clashes with method 4, so this table must fail
// the check.
static_assert(!surfaceDispidsUnique(kTwice));

class Probe : public Control, public DProbe {
    Q_OBJECT
    Q_INTERFACES(DProbe)
public:
    Probe() { setStockProperties(kStockEnabled); }
    const DispatchTable& dispatchTable() const override;
    QString classId() const override { return QStringLiteral("{PROBE}"); }
    QDialog* createAboutBox(QWidget*) override { return nullptr; }

    qint16 Value() const override { return value_; }
    void SetValue(qint16 v) override { value_ = v; }
    qint32 Count() const override { return qint32(items_.size()); }
    QString Item(qint16 index) const override { return items_.value(index); }
    // Indices outside the list are ignored.
    void SetItem(qint16 index, const QString& v) override {
        if (index >= 0 && index < items_.size())
            items_[index] = v;
    }
    // Returns the new item's index; a tag is appended after a slash, so Add("b", 5) stores b/5.
    qint16 Add(const QString& item, const QVariant& tag = {}) override {
        // Left out, the tag arrives invalid on the direct path and Omitted late-bound.
        const QVariant t = deref(tag);
        items_ << (!t.isValid() || isOmitted(t) ? item : item + '/' + toStr(t));
        return qint16(items_.size() - 1);
    }
    void Twice(const QVariant& in, QVariant& out) override { out = toI4(in) * 2; }
    // Throws, so both bindings must report error 7.
    qint16 Grow() override { throw std::bad_alloc(); }
    QString Joined(const QString& separator) override { return items_.join(separator); }

signals:
    void Moved(int count);

private:
    qint16 value_ = 0;
    QStringList items_;
};

const DispatchTable& Probe::dispatchTable() const {
// PROBE_ROW supplies Probe as the class for every row and is undefined right after use.
#define PROBE_ROW(kind, ...) ORBELO_DISPATCH_ROW(Probe, kind, __VA_ARGS__)
    static const DispatchTable t("_DProbe", "_DProbeEvents",
                                 std::vector<DispatchMember>{PROBE_SURFACE(PROBE_ROW)});
#undef PROBE_ROW
    return t;
}

Q_LOGGING_CATEGORY(lcProbe, "orbelo.test.probe")

class ProbeCalls : public ControlCalls<DProbe> {
public:
    // Gives the logging category lcProbe, the name Probe and -20, which failing Add and Grow calls
    // return in the tests below.
    explicit ProbeCalls(Control* control) : ControlCalls(control, {&lcProbe, "Probe", -20}) {}
    PROBE_SURFACE(ORBELO_CALLS_MEMBER)
    // Joined without the interface: item by item.
    QString JoinedLateBound(const QString& separator) {
        // Builds the same string Joined gives, using only Count and Item.
        QStringList items;
        for (qint16 i = 0; i < Count(); ++i)
            items << Item(i);
        return items.join(separator);
    }
};

// Checks that every surface row appears in the dispatch table. It then spot-checks Add's result
// and parameter types, Twice's by-reference out parameter and the stock flag on DISPID -514.
TEST(Surface, RowsAreWhatTheDispatchReports) {
    Probe p;
    orbelo::testing::expectSurfaceIsDispatched(p.dispatchTable(), kProbeSurface);
    const DispatchMember* add = p.dispatchTable().find(4);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->type, VarType::I2);
    ASSERT_EQ(add->params.size(), 2);
    EXPECT_EQ(add->params[0].name, "item");
    EXPECT_EQ(add->params[0].type, VarType::String);
    EXPECT_FALSE(add->params[0].optional);
    EXPECT_EQ(add->params[1].type, VarType::Variant);
    EXPECT_TRUE(add->params[1].optional);
    const DispatchMember* twice = p.dispatchTable().find(5);
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->params[1].byRef);
    EXPECT_TRUE(p.dispatchTable().find(-514)->stock);
}

} // namespace

namespace orbelo::component {
// gtest finds this through argument-dependent lookup because it sits in Binding's namespace, so
// failures print Direct or LateBound.
void PrintTo(Binding b, std::ostream* os) {
    *os << (b == Binding::Direct ? "Direct" : "LateBound");
}
} // namespace orbelo::component

namespace {

class SurfaceCalls : public ::testing::TestWithParam<Binding> {};

// Every kind of member through the typed calls, with the answers the probe must give: the
// direct path and the late-bound path give the same ones, failures included.
TEST_P(SurfaceCalls, GiveTheMembersAnswers) {
    // Called before the Probe widget is made, so that a Qt application exists.
    orbelo::testing::qtApp();
    Probe p;
    ProbeCalls calls(&p);
    calls.setBinding(GetParam());
    EXPECT_EQ(calls.isDirect(), GetParam() == Binding::Direct);

    QStringList got;
    // Yields 0 when the last call left no error, so the final 0 shows that a successful call
    // clears an earlier error.
    auto error = [&] { return calls.lastError() ? calls.lastError()->code : 0; };
    calls.SetValue(7);
    got << QString::number(calls.Value());
    got << QString::number(calls.Add(QStringLiteral("a")));
    got << QString::number(calls.Add(QStringLiteral("b"), 5));
    calls.SetItem(0, QStringLiteral("A"));
    got << calls.Item(0) << calls.Item(1) << calls.Item(9) << QString::number(calls.Count());
    QVariant out;
    calls.Twice(21, out);
    got << out.toString() << calls.Joined(QStringLiteral("+"));
    got << QString::number(calls.Grow()) << QString::number(error());
    calls.SetEnabled(false);
    got << QString::number(calls.Enabled()) << QString::number(error());
    // Traced: Value is 7. Add returns indices 0 and 1, the second storing b/5. After SetItem,
    // Item(0) is A, Item(1) b/5 and Item(9) empty, hence two spaces, and Count is 2. Twice gives
    // 42 and Joined A+b/5. Grow fails with -20 and error 7, then Enabled is 0 with no error.
    EXPECT_EQ(got.join(' ').toStdString(), "7 0 1 A b/5  2 42 A+b/5 -20 7 0 0");
    EXPECT_FALSE(p.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Bindings, SurfaceCalls,
                         ::testing::Values(Binding::Direct, Binding::LateBound),
                         [](const auto& info) {
                             return info.param == Binding::Direct ? "Direct" : "LateBound";
                         });

// Once the Probe is deleted the calls are neither valid nor direct. Add returns -20 with
// kErrInvalidCall, while Value and Joined return their types' empty values.
TEST(Surface, CallsWithoutTheirControlFail) {
    orbelo::testing::qtApp();
    auto p = std::make_unique<Probe>();
    ProbeCalls calls(p.get());
    EXPECT_TRUE(calls.isValid());
    p.reset();
    EXPECT_FALSE(calls.isValid());
    EXPECT_FALSE(calls.isDirect());
    EXPECT_EQ(calls.Add(QStringLiteral("x")), -20);
    ASSERT_TRUE(calls.lastError().has_value());
    EXPECT_EQ(calls.lastError()->code, kErrInvalidCall);
    EXPECT_EQ(calls.Value(), 0);
    EXPECT_EQ(calls.Joined(QStringLiteral(",")), QString());
}

// The bag must keep entry order and types through JSON: a qint16, non-ASCII text, a Boolean, a
// quint32 with its high bit set, and a font's family and weight.
TEST(PropertyBagText, RoundTripsEveryType) {
    PropertyBag bag;
    bag.set("_Version", s32(0x10000));
    bag.set("Short", s16(-2));
    bag.set("Text", QStringLiteral("なし"));
    bag.set("On", true);
    bag.set("Back", QVariant::fromValue(quint32(0x80000005)));
    QFont f(QStringLiteral("Sans"), 11);
    f.setBold(true);
    bag.set("Font", f);
    const auto back = PropertyBag::fromJson(bag.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->names(), bag.names());
    EXPECT_EQ(back->value("Short"), s16(-2));
    EXPECT_EQ(back->value("Text"), bag.value("Text"));
    EXPECT_EQ(back->value("Back"), bag.value("Back"));
    EXPECT_EQ(back->value("Font").value<QFont>().family(), "Sans");
    EXPECT_TRUE(back->value("Font").value<QFont>().bold());
}

// --- factory -----------------------------------------------------------------------------

TEST(Factory, BrokenLibraryIsNamedInTheError) {
    // The class is found from its metadata alone, yet creation fails, and the error must name both
    // the plugin file and the missing symbol.
    const ControlFactory factory({QStringLiteral(BROKEN_PLUGIN_DIR)});
    const auto info = factory.find("BROKEN.BrokenCtrl.1");
    ASSERT_TRUE(info.has_value()); // listed from its metadata, code not loaded
    QString error;
    EXPECT_EQ(factory.createControl("BROKEN.BrokenCtrl.1", nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains(info->pluginFile)) << error.toStdString();
    EXPECT_TRUE(error.contains("orbelo_test_symbol_nobody_defines")) << error.toStdString();
}

TEST(Factory, MissingClassAndJunkFiles) {
    // A file named like a library but holding text must give no classes rather than stop the scan;
    // the error for an unknown class names the class and the folder searched.
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const ControlFactory factory({dir.path()});
    EXPECT_TRUE(factory.classes().isEmpty());
    QString error;
    EXPECT_EQ(factory.createControl("{00000000-0000-0000-0000-000000000001}", nullptr, &error),
              nullptr);
    EXPECT_TRUE(error.contains("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(error.contains(dir.path()));
}

TEST(Factory, EnvironmentFolderComesFirst) {
    // Set only around defaultFolders and removed at once, so later tests see the defaults. The
    // colon-separated folders must come first, in their own order.
    qputenv("ORBELO_PLUGIN_PATH", "/tmp/a:/tmp/b");
    const QStringList folders = ControlFactory::defaultFolders();
    qunsetenv("ORBELO_PLUGIN_PATH");
    ASSERT_GE(folders.size(), 3);
    EXPECT_EQ(folders[0], "/tmp/a");
    EXPECT_EQ(folders[1], "/tmp/b");
    EXPECT_TRUE(folders.last().endsWith("orbelo32/plugins"));
}

// DejaVu Sans Mono: every letter advances 1233/2048 em, ascent 1901/2048 em, descent
// 483/2048 em; so at N pixels a horizontal unit is a quarter of round(N * 1233 / 2048) and a
// vertical one an eighth of round(N * 1901 / 2048) + round(N * 483 / 2048).
struct DluCase {
    int pixelSize;
    QSize base;
    QRect rect; // QRect(3, 5, 10, 13) in DLUs
};

void PrintTo(const DluCase& c, std::ostream* os) {
    *os << c.pixelSize << " px";
}

class DialogUnitsOfAFixedFont : public ::testing::TestWithParam<DluCase> {};

// Worked for 10 px: round(10 * 1233 / 2048) = 6 and round(10 * 1901 / 2048) + round(10 * 483 /
// 2048) = 9 + 2 = 11, so the base is 6 by 11. Then x = 3 * 6 / 4 = 4.5 rounds to 5, y = 5 * 11 / 8
// = 6.875 to 7, width is 15 and height 17.875 rounds to 18.
TEST_P(DialogUnitsOfAFixedFont, ScaleWithTheFont) {
    const DluCase& c = GetParam();
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(c.pixelSize);
    // Stops the case if another font was substituted, since the expected numbers hold only for
    // these metrics; the message names what to install.
    ASSERT_EQ(QFontInfo(f).family().toStdString(), "DejaVu Sans Mono") << "fonts-dejavu-core";
    EXPECT_EQ(dialogBaseUnits(f), c.base);
    EXPECT_EQ(dluToPixels(f, QRect(3, 5, 10, 13)), c.rect);
    // Four horizontal and eight vertical units make up exactly one base unit.
    EXPECT_EQ(dluToPixels(f, QSize(4, 8)), c.base);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DialogUnitsOfAFixedFont,
                         ::testing::Values(DluCase{10, {6, 11}, {5, 7, 15, 18}},
                                           DluCase{13, {8, 15}, {6, 9, 20, 24}},
                                           DluCase{20, {12, 24}, {9, 15, 30, 39}},
                                           DluCase{40, {24, 46}, {18, 29, 60, 75}}),
                         [](const auto& info) {
                             // Names cases like 10px.
                             return std::to_string(info.param.pixelSize) + "px";
                         });

} // namespace

#include "test_component.moc"
