#pragma once
// The play table control `Stak` as the program calls it: every member of _DTunestak, made
// from the control's surface table (DTunestak.h). A control of this process is called
// through its interface; one reached only by DISPID is called late-bound through Invoke, as a
// container that only knows the control's dispatch interface calls it. A failing call (which
// the control never makes of a well-formed one) is logged and answered as the member's
// failure value: -20 for a method's result code, 0 / "" for a property.

#include "orbelo/component/ControlCalls.h"
#include "orbelo/component/DTunestak.h"

namespace orbelo::app {

class TunestakCalls : public component::ControlCalls<component::DTunestak> {
public:
    explicit TunestakCalls(component::Control* control = nullptr);

    ORBELO_TUNESTAK_SURFACE(ORBELO_CALLS_MEMBER)

private:
    // A control reached only by DISPID cannot rename an entry: the caller keeps the old name.
    qint16 SetPathLateBound(qint16, const QString&) { return kCallFailed; }
    // GetInfo and GetFile of each entry by DISPID: the last entry is left current.
    component::TunestakEntries EntryListLateBound();
    // A control reached only by DISPID reads into its table directly: a failed read may
    // leave it part-filled.
    // Its stamp stays empty.
    qint16 ReadWholeLateBound(const QString& fname, bool& taken,
                              component::TunestakFileStamp& stamp) {
        const qint16 r = Read(fname);
        taken = r != kCannotOpen;
        stamp = {};
        return r;
    }
    static constexpr qint16 kCallFailed = -20;
    static constexpr qint16 kCannotOpen = -2; // the table's code for a file it cannot open
};

} // namespace orbelo::app
