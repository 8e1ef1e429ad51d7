/*
 * Converts Qt keys, mouse buttons and modifiers into the numeric codes that the stock key and
 * mouse events pass to containers. virtualKey tries the keypad table first when the key comes with
 * KeypadModifier. It then passes digits and letters through unchanged, offsets function keys from
 * VK_F1, and looks up the remaining keys in a switch that returns 0 for any key it does not list.
 * buttonCode and shiftCode each OR in one bit for every button or modifier that is set. Nothing
 * here keeps state, so the functions can be called in any order.
 */
#include "orbelo/keys/StockInput.h"

namespace orbelo::keys {

namespace {

// Virtual-key codes of the platform the containers were written for.
enum : short {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_KANA = 0x15,
    VK_KANJI = 0x19,
    VK_ESCAPE = 0x1B,
    VK_CONVERT = 0x1C,
    VK_NONCONVERT = 0x1D,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_LWIN = 0x5B,
    VK_APPS = 0x5D,
    VK_SLEEP = 0x5F,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, // / ?
    VK_OEM_4 = 0xDB, // [ {
    VK_OEM_5 = 0xDC, // \ |
    VK_OEM_6 = 0xDD, // ] }
};

// Returns the keypad's own code, or 0 so that virtualKey falls through to the main keyboard's
// mapping. For example, Key_7 gives VK_NUMPAD0 + 7 = 0x67.
short keypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return short(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Comma:
        return VK_SEPARATOR;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Period:
        return VK_DECIMAL;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0; // the keypad's other keys (Enter, arrows ...) have the main keys' codes
    }
}

} // namespace

short virtualKey(int key, Qt::KeyboardModifiers modifiers) {
    // This check must come before the digit range below, or keypad digits would get the main row's
    // codes: Key_5 gives 0x65 with KeypadModifier and 0x35 without it.
    if (modifiers & Qt::KeypadModifier) {
        if (const short k = keypadKey(key))
            return k;
    }
    // Qt's codes for these keys are the ASCII values 0x30–0x39 and 0x41–0x5A, which the
    // virtual-key codes share, so the key is returned as it is.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return short(key); // the same numbers as the characters
    // The function keys are contiguous in both numberings, so Key_F5 gives 0x70 + 4 = 0x74 and
    // Key_F24 gives 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return short(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and gets the Tab key's code; the Shift shows up in the Shift
    // argument instead.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Return:
    // Keypad Enter also reaches this case, because keypadKey returns 0 for it.
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Select:
        return VK_SELECT;
    case Qt::Key_Printer:
        return VK_PRINT;
    case Qt::Key_Execute:
        return VK_EXECUTE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Sleep:
        return VK_SLEEP;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    // Japanese input keys.
    case Qt::Key_Kanji:
        return VK_KANJI;
    case Qt::Key_Henkan:
        return VK_CONVERT;
    case Qt::Key_Muhenkan:
        return VK_NONCONVERT;
    case Qt::Key_Hiragana_Katakana:
        return VK_KANA;
    // Punctuation keys that carry the same code on the US and the Japanese layouts, shifted
    // or not. The others depend on the layout and have no code here.
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    // Layout-dependent punctuation and any key not listed give 0, which the header documents as
    // "no code".
    default:
        return 0;
    }
}

short buttonCode(Qt::MouseButtons buttons) {
    short code = 0;
    // Only these three buttons are counted: left plus middle gives 1 | 4 = 5, and any other button
    // adds nothing.
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers modifiers) {
    short code = 0;
    // Ctrl plus Alt gives 2 | 4 = 6; Meta and KeypadModifier are not reported.
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace orbelo::keys
