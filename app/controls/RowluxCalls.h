#pragma once
// The extended list control (SelList of the list editor) as the program calls it: every
// member of _DRowlux, made from the control's surface table (DRowlux.h). A control of this
// process is called through its interface (its stock members through the control itself);
// one reached only by DISPID is called late-bound through Invoke. A failing call is logged
// and answered with the member's empty value (0, false, ""), -1 for AddItem and InsertItem;
// lastError() tells a caller that wants to know. An invalid QVariant leaves an optional
// argument out.

#include "orbelo/component/ControlCalls.h"
#include "orbelo/component/DRowlux.h"

namespace orbelo::app {

class RowluxCalls : public component::ControlCalls<component::DRowlux> {
public:
    explicit RowluxCalls(component::Control* control = nullptr);

    ORBELO_ROWLUX_SURFACE(ORBELO_CALLS_MEMBER)

private:
    // AddItem of each item by DISPID.
    qint32 AddItemsLateBound(const component::RowluxItems& items);
    // SetList of each item by DISPID.
    void SetListsLateBound(const QList<QString>& texts);
    // AddItem of each item by DISPID.
    qint32 AddItemListsLateBound(const QList<QString>& texts, const QList<qint16>& fontTypes,
                                 const QList<qint16>& colours);
};

} // namespace orbelo::app
