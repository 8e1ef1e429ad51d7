#pragma once
// The codes the stock mouse and key events carry, from Qt's keys, buttons and modifiers: one
// map for every control and widget that raises those events (Qt only, no component layer).

#include <Qt>

namespace orbelo::keys {

// The virtual-key code of a key, as containers expect in KeyDown / KeyUp; `modifiers` tells
// the keypad's digits and operators from the main keyboard's. 0 for a key without a code.
short virtualKey(int key, Qt::KeyboardModifiers modifiers = {});

// The Button argument of the mouse events: 1 left, 2 right, 4 middle, combined.
short buttonCode(Qt::MouseButtons buttons);

// The Shift argument of the mouse and key events: 1 Shift, 2 Ctrl, 4 Alt, combined.
short shiftCode(Qt::KeyboardModifiers modifiers);

} // namespace orbelo::keys
