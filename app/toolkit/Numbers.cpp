#include "toolkit/Numbers.h"

#include <cmath>
#include <limits>

namespace orbelo::app {

namespace {

// The text without blanks (spaces and tabs), since blanks never end a number.
QString withoutBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Blanks are dropped anywhere, not just at the ends: "1 2" reads as 12.
        if (c != u' ' && c != u'\t' && c != QChar(0x3000))
            out.append(c);
    }
    return out;
}

double readRadix(const QString& s, qsizetype pos, int radix) {
    double v = 0;
    for (; pos < s.size(); ++pos) {
        const char16_t c = s[pos].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        // A digit too large for the radix ends the number: "&O78" reads 7, "&H1G" reads 1, and no
        // digits read 0.
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
    }
    return v;
}

template <typename T> T roundInto(double v, bool* overflow) {
    const double r = RoundHalfEven(v);
    bool over = false;
    T out;
    // A NaN counts as overflow and gives 0; values out of range clamp: ReadInt16("&HFFFF") reads
    // 65535, clamps to 32767 and flags overflow.
    if (std::isnan(r)) {
        over = true;
        out = 0;
    } else if (r > static_cast<double>(std::numeric_limits<T>::max())) {
        over = true;
        out = std::numeric_limits<T>::max();
    } else if (r < static_cast<double>(std::numeric_limits<T>::min())) {
        over = true;
        out = std::numeric_limits<T>::min();
    } else {
        out = static_cast<T>(r);
    }
    if (overflow)
        *overflow = over;
    return out;
}

} // namespace

double RoundHalfEven(double v) {
    return std::nearbyint(v); // the default rounding mode rounds a half to even
}

double ReadNumber(const QString& text) {
    const QString s = withoutBlanks(text);
    qsizetype i = 0;
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar k = s[1].toUpper();
        if (k == u'H')
            return readRadix(s, 2, 16);
        if (k == u'O')
            return readRadix(s, 2, 8);
        // An '&' with any other letter reads as 0; a lone '&' falls through to the decimal path
        // and, having no digits, also reads 0.
        return 0;
    }
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        num.append(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        num.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        num.append(s[i++]);
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            num.append(s[i++]);
            digits = true;
        }
    }
    // A sign or point alone, as "-" or ".", has no digits and reads 0; "-.5" reads -0.5.
    if (!digits)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    // The form is valid by here; a rejected conversion yields an infinity of the number's sign,
    // which ReadInt16 and ReadInt32 then clamp with overflow set.
    return ok ? v
              : (num.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity());
}

qint16 ReadInt16(const QString& text, bool* overflow) {
    return roundInto<qint16>(ReadNumber(text), overflow);
}

qint32 ReadInt32(const QString& text, bool* overflow) {
    return roundInto<qint32>(ReadNumber(text), overflow);
}

QString JoinNumber(qint64 v) {
    // 5 joins as " 5", -5 as "-5".
    return v < 0 ? QString::number(v) : u' ' + QString::number(v);
}

QString FormatNumber(qint64 v, const QString& pattern) {
    int minDigits = 0;
    for (QChar c : pattern) {
        if (c == u'0')
            ++minDigits;
    }
    if (v == 0 && minDigits == 0)
        return {};
    // Negating in unsigned arithmetic keeps the lowest qint64 from overflowing.
    const quint64 magnitude = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    // Only the count of '0' characters matters: FormatNumber(-7, "00") gives "-07", and
    // rightJustified never cuts longer numbers.
    QString digits = QString::number(magnitude).rightJustified(minDigits, u'0');
    return v < 0 ? u'-' + digits : digits;
}

} // namespace orbelo::app
