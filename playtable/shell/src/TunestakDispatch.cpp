// The dispatch table of _DTunestak, made from the control's surface table: every member with
// its DISPID, kind and types, and the code a late-bound call runs. The event interface
// _DTunestakEvents has no members.

#include "CTunestakCtrl.h"

#include "orbelo/component/DispatchRows.h"

namespace orbelo::tunestak {

const component::DispatchTable& CTunestakCtrl::dispatchTable() const {
#define ORBELO_TUNESTAK_ROW(kind, ...) ORBELO_DISPATCH_ROW(CTunestakCtrl, kind, __VA_ARGS__)
    static const component::DispatchTable table(
        QStringLiteral("_DTunestak"), QStringLiteral("_DTunestakEvents"),
        std::vector<component::DispatchMember>{ORBELO_TUNESTAK_SURFACE(ORBELO_TUNESTAK_ROW)});
#undef ORBELO_TUNESTAK_ROW
    return table;
}

} // namespace orbelo::tunestak
