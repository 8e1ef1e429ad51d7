// The stock events' codes against the virtual-key numbers containers compare them with.

#include "orbelo/keys/StockInput.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using orbelo::keys::buttonCode;
using orbelo::keys::shiftCode;
using orbelo::keys::virtualKey;

// One expected mapping: a label for test output, a Qt key and modifiers, and the code virtualKey
// must return.
struct KeyRow {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    short code;
};

// gtest uses this overload when printing a parameter, so a failure shows the row's label rather
// than its raw bytes.
void PrintTo(const KeyRow& r, std::ostream* os) {
    *os << r.what;
}

class VirtualKey : public ::testing::TestWithParam<KeyRow> {};

TEST_P(VirtualKey, IsThePlatformCode) {
    const KeyRow& r = GetParam();
    EXPECT_EQ(virtualKey(r.key, r.modifiers), r.code);
}

constexpr Qt::KeyboardModifiers kNone{};
const Qt::KeyboardModifiers kKeypad{Qt::KeypadModifier};

// The rows pin down the mapping rules. Shift never changes a key's code (shifted Q, Backtab, Less
// and Question mark share the codes of their unshifted keys). The keypad modifier gives digits and
// operators their own codes, but keypad Enter and keypad arrows keep their main-key codes. Keys
// with no code must give 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKey,
    ::testing::Values(
        KeyRow{"letter A", Qt::Key_A, kNone, 0x41}, KeyRow{"letter Z", Qt::Key_Z, kNone, 0x5A},
        KeyRow{"shifted letter", Qt::Key_Q, Qt::ShiftModifier, 0x51},
        KeyRow{"digit 0", Qt::Key_0, kNone, 0x30}, KeyRow{"digit 9", Qt::Key_9, kNone, 0x39},
        KeyRow{"F1", Qt::Key_F1, kNone, 0x70}, KeyRow{"F12", Qt::Key_F12, kNone, 0x7B},
        KeyRow{"F24", Qt::Key_F24, kNone, 0x87},
        KeyRow{"Backspace", Qt::Key_Backspace, kNone, 0x08},
        KeyRow{"Tab", Qt::Key_Tab, kNone, 0x09},
        KeyRow{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0x09},
        KeyRow{"Clear", Qt::Key_Clear, kNone, 0x0C}, KeyRow{"Return", Qt::Key_Return, kNone, 0x0D},
        KeyRow{"keypad Enter", Qt::Key_Enter, kKeypad, 0x0D},
        KeyRow{"Shift", Qt::Key_Shift, kNone, 0x10},
        KeyRow{"Control", Qt::Key_Control, kNone, 0x11}, KeyRow{"Alt", Qt::Key_Alt, kNone, 0x12},
        KeyRow{"Pause", Qt::Key_Pause, kNone, 0x13},
        KeyRow{"Caps Lock", Qt::Key_CapsLock, kNone, 0x14},
        KeyRow{"Escape", Qt::Key_Escape, kNone, 0x1B}, KeyRow{"Space", Qt::Key_Space, kNone, 0x20},
        KeyRow{"Page Up", Qt::Key_PageUp, kNone, 0x21},
        KeyRow{"Page Down", Qt::Key_PageDown, kNone, 0x22}, KeyRow{"End", Qt::Key_End, kNone, 0x23},
        KeyRow{"Home", Qt::Key_Home, kNone, 0x24}, KeyRow{"Left", Qt::Key_Left, kNone, 0x25},
        KeyRow{"Up", Qt::Key_Up, kNone, 0x26}, KeyRow{"Right", Qt::Key_Right, kNone, 0x27},
        KeyRow{"Down", Qt::Key_Down, kNone, 0x28},
        KeyRow{"keypad arrow", Qt::Key_Down, kKeypad, 0x28},
        KeyRow{"Print Screen", Qt::Key_Print, kNone, 0x2C},
        KeyRow{"Insert", Qt::Key_Insert, kNone, 0x2D},
        KeyRow{"Delete", Qt::Key_Delete, kNone, 0x2E}, KeyRow{"Help", Qt::Key_Help, kNone, 0x2F},
        KeyRow{"Windows key", Qt::Key_Meta, kNone, 0x5B},
        KeyRow{"context menu key", Qt::Key_Menu, kNone, 0x5D},
        KeyRow{"keypad 0", Qt::Key_0, kKeypad, 0x60}, KeyRow{"keypad 9", Qt::Key_9, kKeypad, 0x69},
        KeyRow{"keypad *", Qt::Key_Asterisk, kKeypad, 0x6A},
        KeyRow{"keypad +", Qt::Key_Plus, kKeypad, 0x6B},
        KeyRow{"keypad -", Qt::Key_Minus, kKeypad, 0x6D},
        KeyRow{"keypad .", Qt::Key_Period, kKeypad, 0x6E},
        KeyRow{"keypad /", Qt::Key_Slash, kKeypad, 0x6F},
        KeyRow{"Num Lock", Qt::Key_NumLock, kNone, 0x90},
        KeyRow{"Scroll Lock", Qt::Key_ScrollLock, kNone, 0x91},
        KeyRow{"Kanji", Qt::Key_Kanji, kNone, 0x19}, KeyRow{"Henkan", Qt::Key_Henkan, kNone, 0x1C},
        KeyRow{"Muhenkan", Qt::Key_Muhenkan, kNone, 0x1D},
        KeyRow{"Hiragana/Katakana", Qt::Key_Hiragana_Katakana, kNone, 0x15},
        KeyRow{"comma", Qt::Key_Comma, kNone, 0xBC},
        KeyRow{"less (shifted comma)", Qt::Key_Less, Qt::ShiftModifier, 0xBC},
        KeyRow{"minus", Qt::Key_Minus, kNone, 0xBD}, KeyRow{"period", Qt::Key_Period, kNone, 0xBE},
        KeyRow{"slash", Qt::Key_Slash, kNone, 0xBF},
        KeyRow{"question mark", Qt::Key_Question, Qt::ShiftModifier, 0xBF},
        KeyRow{"left bracket", Qt::Key_BracketLeft, kNone, 0xDB},
        KeyRow{"backslash", Qt::Key_Backslash, kNone, 0xDC},
        KeyRow{"right bracket", Qt::Key_BracketRight, kNone, 0xDD},
        // Keys without a code, rather than another key's code.
        KeyRow{"semicolon (layout-dependent)", Qt::Key_Semicolon, kNone, 0},
        KeyRow{"dead key", Qt::Key_Dead_Acute, kNone, 0},
        KeyRow{"volume up", Qt::Key_VolumeUp, kNone, 0},
        KeyRow{"unknown", Qt::Key_unknown, kNone, 0},
        KeyRow{"a non-Latin letter", 0x3042, kNone, 0}));

// An expected buttonCode result for a set of mouse buttons.
struct ButtonRow {
    Qt::MouseButtons buttons;
    short code;
};

// Both codes are bit sets: left, right and middle buttons, and Shift, Control and Alt, are 1, 2
// and 4, so all three give 7. The back button, Meta and the keypad modifier contribute no bit.
TEST(StockInput, ButtonAndShiftCodes) {
    const ButtonRow buttons[]{
        {Qt::NoButton, 0},
        {Qt::LeftButton, 1},
        {Qt::RightButton, 2},
        {Qt::MiddleButton, 4},
        {Qt::LeftButton | Qt::RightButton | Qt::MiddleButton, 7},
        {Qt::BackButton, 0},
    };
    // The streamed integer names the failing row, since the rows have no labels.
    for (const ButtonRow& r : buttons)
        EXPECT_EQ(buttonCode(r.buttons), r.code) << int(r.buttons);

    const std::pair<Qt::KeyboardModifiers, short> shifts[]{
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier | Qt::KeypadModifier, 0},
    };
    for (const auto& [modifiers, code] : shifts)
        EXPECT_EQ(shiftCode(modifiers), code) << int(modifiers);
}

} // namespace
