#pragma once
// Item attribute words of the extended list and the values derived from them.

#include <QColor>
#include <QFont>
#include <QVariant>
#include <cstdint>

namespace orbelo::listctl {

// Font type bits of an attribute word's low half; the other bits are kept but have no effect.
enum FontTypeBit : quint16 { FontBold = 1, FontItalic = 2, FontUnderline = 4 };

// An attribute word: colour number in the high 16 bits, font type in the low 16 bits.
constexpr quint32 makeAttr(quint16 fontType, quint16 colorNumber) {
    return (quint32(colorNumber) << 16) | fontType;
}
constexpr quint16 fontTypeOf(quint32 attr) {
    return quint16(attr & 0xFFFF);
}
constexpr quint16 colorNumberOf(quint32 attr) {
    return quint16(attr >> 16);
}

// The 16-bit value of an optional argument: a reference (a QVariant holding QVariant*) is
// followed, 16- and 32-bit signed or unsigned integers give their low 16 bits, and anything
// else (omitted, null, string, bool, byte, floating point, date, object) gives 0.
short OptionalToShort(const QVariant& value);

// Colour number 0 is the list's foreground colour; every other number picks one of sixteen
// fixed colours, (number - 1) mod 16: bit 0 red, bit 1 green, bit 2 blue, 255 from 8 on,
// 128 below.
QColor colorOfNumber(quint16 colorNumber, const QColor& foreColor);

// The control font made bold, italic or underlined by the font type; bold is weight 700,
// otherwise the control font keeps its own weight.
QFont fontOfType(const QFont& controlFont, quint16 fontType);

// Height snapped to whole items: a remainder of more than half an item rounds up, then the
// borders are added. With integral height off the height is returned unchanged; a text
// height of 0 adds only the borders.
int snapHeight(int proposed, bool integralHeight, int textHeight, short appearance,
               int borderHeight, int edgeHeight);

} // namespace orbelo::listctl
