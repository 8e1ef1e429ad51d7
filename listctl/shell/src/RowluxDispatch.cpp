// The dispatch table of _DRowlux and _DRowluxEvents, made from the control's surface table:
// every member and event with its DISPID, kind and types, and the code a late-bound call
// runs (the stock members and events are Control's).

#include "CRowluxCtrl.h"

#include "orbelo/component/DispatchRows.h"

namespace orbelo::rowlux {

const component::DispatchTable& CRowluxCtrl::dispatchTable() const {
#define ORBELO_ROWLUX_ROW(kind, ...) ORBELO_DISPATCH_ROW(CRowluxCtrl, kind, __VA_ARGS__)
    static const component::DispatchTable table(
        QStringLiteral("_DRowlux"), QStringLiteral("_DRowluxEvents"),
        std::vector<component::DispatchMember>{ORBELO_ROWLUX_SURFACE(ORBELO_ROWLUX_ROW)});
#undef ORBELO_ROWLUX_ROW
    return table;
}

} // namespace orbelo::rowlux
