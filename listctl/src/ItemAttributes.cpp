/*
 * Turns item attribute values into inputs for painting and sizing. A variant is converted to a
 * 16-bit short, and a variant holding a QVariant pointer is followed first. A colour number
 * becomes a colour, font flags are applied to a copy of the control font, and a proposed control
 * height is snapped to whole text lines.
 */
#include "orbelo/listctl/ItemAttributes.h"

#include <QMetaType>

namespace orbelo::listctl {

short OptionalToShort(const QVariant& value) {
    const QVariant* v = &value;
    // A variant holding a QVariant pointer is followed one level, and a null pointer gives 0.
    if (v->metaType() == QMetaType::fromType<QVariant*>()) {
        const QVariant* target = v->value<QVariant*>();
        if (!target)
            return 0;
        v = target;
    }
    switch (v->metaType().id()) {
    case QMetaType::Short:
        return v->value<short>();
    case QMetaType::UShort:
        return short(v->value<ushort>());
    case QMetaType::Int:
        // Only the low 16 bits are kept, so 65535 becomes -1 and 65536 becomes 0.
        return short(quint16(v->value<int>() & 0xFFFF));
    case QMetaType::UInt:
        return short(quint16(v->value<uint>() & 0xFFFF));
    default:
        return 0;
    }
}

QColor colorOfNumber(quint16 colorNumber, const QColor& foreColor) {
    if (colorNumber == 0)
        return foreColor;
    // Numbers 1 to 16 pick a colour: bit 0 is red, bit 1 green, bit 2 blue and bit 3 full
    // intensity. So 2 gives k=1, (128,0,0), and 10 gives k=9, (255,0,0); 17 wraps to black.
    const int k = quint16(colorNumber - 1) % 16;
    const int level = k >= 8 ? 255 : 128;
    return QColor(k & 1 ? level : 0, k & 2 ? level : 0, k & 4 ? level : 0);
}

QFont fontOfType(const QFont& controlFont, quint16 fontType) {
    QFont f = controlFont;
    if (fontType & FontBold)
        f.setWeight(QFont::Bold); // 700
    if (fontType & FontItalic)
        f.setItalic(true);
    if (fontType & FontUnderline)
        f.setUnderline(true);
    return f;
}

int snapHeight(int proposed, bool integralHeight, int textHeight, short appearance,
               int borderHeight, int edgeHeight) {
    if (!integralHeight)
        return proposed;
    int h = proposed;
    const int t = textHeight;
    if (t > 0) {
        // Rounds to the nearest multiple of the text height, with exact halves rounding down: with
        // t=10, 25 gives 20 and 26 gives 30.
        int q = h / t;
        const int r = h % t;
        if (r > t / 2)
            ++q;
        h = q * t;
    }
    h += 2 * borderHeight;
    if (appearance == 1)
        h += 2 * edgeHeight;
    return h;
}

} // namespace orbelo::listctl
