// The dispatch table of _DRowlux and _DRowluxEvents: every member and event with its DISPID,
// kind and types, and the code a late-bound call runs.

#include "CRowluxCtrl.h"

#include "orbelo/component/DispatchRows.h"

namespace orbelo::rowlux {

namespace {

namespace id = component::dispid::rowlux;
namespace event = component::dispid::rowlux_events;
using component::Control;
using component::DispatchMember;
using component::eventRow;
using component::methodRow;
using component::optionalParam;
using component::propertyRow;
using C = CRowluxCtrl;

std::vector<DispatchMember> members() {
    std::vector<DispatchMember> m{
        propertyRow(id::SortMode, "SortMode", &C::SortMode, &C::SetSortMode),
        propertyRow(id::ListCount, "ListCount", &C::ListCount),
        propertyRow(id::ListIndex, "ListIndex", &C::ListIndex, &C::SetListIndex),
        propertyRow(id::MultiSelect, "MultiSelect", &C::MultiSelect, &C::SetMultiSelect),
        propertyRow(id::SelCount, "SelCount", &C::SelCount),
        propertyRow(id::Sorted, "Sorted", &C::Sorted, &C::SetSorted),
        propertyRow(id::TopIndex, "TopIndex", &C::TopIndex, &C::SetTopIndex),
        propertyRow(id::ListItemMove, "ListItemMove", &C::ListItemMove, &C::SetListItemMove),
        propertyRow(id::IntegralHeight, "IntegralHeight", &C::IntegralHeight,
                    &C::SetIntegralHeight),

        methodRow(id::AddItem, "AddItem", &C::AddItem,
                  {"item", optionalParam("ftype"), optionalParam("color")}),
        methodRow(id::RemoveItem, "RemoveItem", &C::RemoveItem, {"index"}),
        methodRow(id::Clear, "Clear", &C::Clear),
        methodRow(id::InsertItem, "InsertItem", &C::InsertItem,
                  {"index", "item", optionalParam("ftype"), optionalParam("color")}),
        methodRow(id::AddItem1, "AddItem1", &C::AddItem1, {"p1", "pp1"}),

        propertyRow(id::List, "List", &C::List, &C::SetList, {"index"}),
        propertyRow(id::Selected, "Selected", &C::Selected, &C::SetSelected, {"index"}),
        propertyRow(id::ItemFont, "ItemFont", &C::ItemFont, &C::SetItemFont, {"index"}),
        propertyRow(id::ItemColor, "ItemColor", &C::ItemColor, &C::SetItemColor, {"index"}),
        propertyRow(id::ItemData, "ItemData", &C::ItemData, &C::SetItemData, {"index"}),

        eventRow(event::MoveListStart, "MoveListStart", &C::MoveListStart,
                 {"ncnt", "mcnt", "mpos"}),
        eventRow(event::MoveListAppend, "MoveListAppend", &C::MoveListAppend, {"appnum"}),
        eventRow(event::MoveListInsert, "MoveListInsert", &C::MoveListInsert, {"ipos", "insnum"}),
        eventRow(event::MoveListRemove, "MoveListRemove", &C::MoveListRemove, {"index"}),
    };
    // Stock properties and methods (Font, BackColor, ForeColor, Appearance, Enabled, Refresh,
    // AboutBox) and the stock events.
    for (DispatchMember& s : Control::stockMembers(
             component::kStockFont | component::kStockBackColor | component::kStockForeColor |
             component::kStockAppearance | component::kStockEnabled))
        m.push_back(std::move(s));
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
