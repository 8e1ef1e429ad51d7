#include "RowluxCalls.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRowluxCalls, "orbelo.app.rowlux")

namespace orbelo::app {

namespace {

// The result of AddItem and InsertItem whose call itself failed: no item added.
constexpr qint16 kCallFailed = -1;

} // namespace

RowluxCalls::RowluxCalls(component::Control* control)
    : ControlCalls(control, {&lcRowluxCalls, "SelList", kCallFailed}) {}

} // namespace orbelo::app
