#include "controls/TunestakCalls.h"

#include "toolkit/Logging.h"

namespace orbelo::app {

namespace {

// The failure value of a play-table method whose call itself failed.
constexpr qint16 kCallFailed = -20;

} // namespace

TunestakCalls::TunestakCalls(component::Control* control)
    : ControlCalls(control, {&lcApp, "Stak", kCallFailed}) {}

} // namespace orbelo::app
