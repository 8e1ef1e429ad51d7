// The dispatch table of _DRowlux and _DRowluxEvents: every member and event with its DISPID,
// kind and types, and the code a late-bound call runs.

#include "CRowluxCtrl.h"

namespace orbelo::rowlux {

namespace {

namespace dispid = component::dispid;
using component::Control;
using component::DispatchMember;
using component::eventMember;
using component::methodMember;
using component::Param;
using component::propertyMember;
using component::VarType;

CRowluxCtrl& self(Control& c) {
    return static_cast<CRowluxCtrl&>(c);
}

QVariant i2(qint16 v) {
    return QVariant::fromValue(v);
}
qint16 argI2(const QVariantList& a, int i) {
    return a.at(i).value<qint16>();
}

const Param kIndex{QStringLiteral("index"), VarType::I2};

// A plain property of the list.
template <typename T>
DispatchMember listProperty(int dispid, const char* name, VarType type,
                            T (CRowluxCtrl::*get)() const, void (CRowluxCtrl::*set)(T)) {
    component::MemberPut put;
    if (set)
        put = [set](Control& c, const QVariantList&, const QVariant& v) {
            (self(c).*set)(v.value<T>());
        };
    return propertyMember(
        dispid, QString::fromLatin1(name), type,
        [get](Control& c, const QVariantList&) { return QVariant::fromValue((self(c).*get)()); },
        std::move(put));
}

// A property indexed by a 16-bit item index.
template <typename T>
DispatchMember itemProperty(int dispid, const char* name, VarType type,
                            T (CRowluxCtrl::*get)(qint16) const,
                            void (CRowluxCtrl::*set)(qint16, T)) {
    return propertyMember(
        dispid, QString::fromLatin1(name), type,
        [get](Control& c, const QVariantList& a) {
            return QVariant::fromValue((self(c).*get)(argI2(a, 0)));
        },
        [set](Control& c, const QVariantList& a, const QVariant& v) {
            (self(c).*set)(argI2(a, 0), v.value<T>());
        },
        {kIndex});
}

std::vector<DispatchMember> members() {
    std::vector<DispatchMember> m;
    m.push_back(listProperty<qint16>(dispid::rowlux::SortMode, "SortMode", VarType::I2,
                                     &CRowluxCtrl::SortMode, &CRowluxCtrl::SetSortMode));
    m.push_back(listProperty<qint32>(dispid::rowlux::ListCount, "ListCount", VarType::I4,
                                     &CRowluxCtrl::ListCount, nullptr));
    m.push_back(listProperty<qint32>(dispid::rowlux::ListIndex, "ListIndex", VarType::I4,
                                     &CRowluxCtrl::ListIndex, &CRowluxCtrl::SetListIndex));
    m.push_back(listProperty<qint16>(dispid::rowlux::MultiSelect, "MultiSelect", VarType::I2,
                                     &CRowluxCtrl::MultiSelect, &CRowluxCtrl::SetMultiSelect));
    m.push_back(listProperty<qint32>(dispid::rowlux::SelCount, "SelCount", VarType::I4,
                                     &CRowluxCtrl::SelCount, nullptr));
    m.push_back(listProperty<bool>(dispid::rowlux::Sorted, "Sorted", VarType::Bool,
                                   &CRowluxCtrl::Sorted, &CRowluxCtrl::SetSorted));
    m.push_back(listProperty<qint32>(dispid::rowlux::TopIndex, "TopIndex", VarType::I4,
                                     &CRowluxCtrl::TopIndex, &CRowluxCtrl::SetTopIndex));
    m.push_back(listProperty<bool>(dispid::rowlux::ListItemMove, "ListItemMove", VarType::Bool,
                                   &CRowluxCtrl::ListItemMove, &CRowluxCtrl::SetListItemMove));
    m.push_back(listProperty<bool>(dispid::rowlux::IntegralHeight, "IntegralHeight", VarType::Bool,
                                   &CRowluxCtrl::IntegralHeight, &CRowluxCtrl::SetIntegralHeight));

    const Param item{QStringLiteral("item"), VarType::String};
    const Param ftype{QStringLiteral("ftype"), VarType::Variant, true};
    const Param color{QStringLiteral("color"), VarType::Variant, true};
    m.push_back(methodMember(dispid::rowlux::AddItem, QStringLiteral("AddItem"), VarType::I2,
                             {item, ftype, color}, [](Control& c, const QVariantList& a) {
                                 return i2(self(c).AddItem(a[0].toString(), a[1], a[2]));
                             }));
    m.push_back(methodMember(dispid::rowlux::RemoveItem, QStringLiteral("RemoveItem"),
                             VarType::Void, {kIndex}, [](Control& c, const QVariantList& a) {
                                 self(c).RemoveItem(argI2(a, 0));
                                 return QVariant();
                             }));
    m.push_back(methodMember(dispid::rowlux::Clear, QStringLiteral("Clear"), VarType::Void, {},
                             [](Control& c, const QVariantList&) {
                                 self(c).Clear();
                                 return QVariant();
                             }));
    m.push_back(methodMember(dispid::rowlux::InsertItem, QStringLiteral("InsertItem"), VarType::I2,
                             {kIndex, item, ftype, color}, [](Control& c, const QVariantList& a) {
                                 return i2(
                                     self(c).InsertItem(argI2(a, 0), a[1].toString(), a[2], a[3]));
                             }));
    m.push_back(methodMember(dispid::rowlux::AddItem1, QStringLiteral("AddItem1"), VarType::Void,
                             {{QStringLiteral("p1"), VarType::Variant},
                              {QStringLiteral("pp1"), VarType::Variant, false, true}},
                             [](Control& c, const QVariantList& a) {
                                 QVariant local = component::deref(a[1]);
                                 const auto ref = a[1].value<component::ByRef>();
                                 self(c).AddItem1(component::deref(a[0]),
                                                  ref.target ? *ref.target : local);
                                 return QVariant();
                             }));
    m.push_back(propertyMember(
        dispid::rowlux::List, QStringLiteral("List"), VarType::String,
        [](Control& c, const QVariantList& a) { return QVariant(self(c).List(argI2(a, 0))); },
        [](Control& c, const QVariantList& a, const QVariant& v) {
            self(c).SetList(argI2(a, 0), v.toString());
        },
        {kIndex}));
    m.push_back(propertyMember(
        dispid::rowlux::Selected, QStringLiteral("Selected"), VarType::Bool,
        [](Control& c, const QVariantList& a) { return QVariant(self(c).Selected(argI2(a, 0))); },
        [](Control& c, const QVariantList& a, const QVariant& v) {
            self(c).SetSelected(argI2(a, 0), v.toBool());
        },
        {kIndex}));
    m.push_back(itemProperty<qint16>(dispid::rowlux::ItemFont, "ItemFont", VarType::I2,
                                     &CRowluxCtrl::ItemFont, &CRowluxCtrl::SetItemFont));
    m.push_back(itemProperty<qint16>(dispid::rowlux::ItemColor, "ItemColor", VarType::I2,
                                     &CRowluxCtrl::ItemColor, &CRowluxCtrl::SetItemColor));
    m.push_back(itemProperty<qint32>(dispid::rowlux::ItemData, "ItemData", VarType::I4,
                                     &CRowluxCtrl::ItemData, &CRowluxCtrl::SetItemData));

    // Stock properties and methods: Font, BackColor, ForeColor, Appearance, Enabled,
    // Refresh, AboutBox.
    for (DispatchMember& s : Control::stockMembers(
             component::kStockFont | component::kStockBackColor | component::kStockForeColor |
             component::kStockAppearance | component::kStockEnabled))
        m.push_back(std::move(s));

    // _DRowluxEvents.
    auto named = [](const char* name, VarType t) { return Param{QString::fromLatin1(name), t}; };
    m.push_back(eventMember(
        dispid::rowlux_events::MoveListStart, QStringLiteral("MoveListStart"),
        {named("ncnt", VarType::I4), named("mcnt", VarType::I4), named("mpos", VarType::I4)},
        "MoveListStart(int,int,int)"));
    m.push_back(eventMember(dispid::rowlux_events::MoveListAppend, QStringLiteral("MoveListAppend"),
                            {named("appnum", VarType::I4)}, "MoveListAppend(int)"));
    m.push_back(eventMember(dispid::rowlux_events::MoveListInsert, QStringLiteral("MoveListInsert"),
                            {named("ipos", VarType::I4), named("insnum", VarType::I4)},
                            "MoveListInsert(int,int)"));
    m.push_back(eventMember(dispid::rowlux_events::MoveListRemove, QStringLiteral("MoveListRemove"),
                            {named("index", VarType::I4)}, "MoveListRemove(int)"));
    for (DispatchMember& e : Control::stockEvents())
        m.push_back(std::move(e));
    return m;
}

} // namespace

const component::DispatchTable& CRowluxCtrl::dispatchTable() const {
    static const component::DispatchTable table(QStringLiteral("_DRowlux"),
                                                QStringLiteral("_DRowluxEvents"), members());
    return table;
}

} // namespace orbelo::rowlux
