/*
 * Builds the play table's call object and lists every entry late-bound, with one GetInfo and one
 * GetFile per entry.
 */
#include "controls/TunestakCalls.h"

#include "toolkit/Logging.h"

namespace orbelo::app {

TunestakCalls::TunestakCalls(component::Control* control)
    : ControlCalls(control, {&lcApp, "Stak", kCallFailed}) {}

component::TunestakEntries TunestakCalls::EntryListLateBound() {
    component::TunestakEntries list;
    const qint16 n = GetSize();
    for (qint16 i = 0; i >= 0 && i < n; ++i) {
        component::TunestakEntry e;
        GetInfo(i);
        // These are read after GetInfo and before GetFile, from the entry GetInfo made current.
        const bool titled = !FileTitle().isEmpty();
        const qint32 flag = FileFlag();
        const qint16 priority = FilePriority();
        const qint16 group = FileGroup();
        e.result = GetFile(i);
        // A failed GetFile keeps only the result code, and the other fields stay default.
        if (e.result == 0)
            e = {0, FileBase(), titled, flag, priority, group};
        list.append(e);
    }
    return list;
}

} // namespace orbelo::app
