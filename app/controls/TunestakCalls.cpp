#include "controls/TunestakCalls.h"

#include "toolkit/Logging.h"

namespace orbelo::app {

TunestakCalls::TunestakCalls(component::Control* control)
    : ControlCalls(control, {&lcApp, "Stak", kCallFailed}) {}

} // namespace orbelo::app
