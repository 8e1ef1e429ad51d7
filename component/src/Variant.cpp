/*
 * Converts QVariant arguments to the parameter types a dispatch member declares, following
 * automation-style rules. A by-reference argument is followed one level, and an omitted argument
 * is accepted only as a Variant. Numbers are normalised through asNumber into exact integers or
 * doubles, then range-checked, and failures come back as DispatchError codes with descriptive
 * text. The toI2, toI4, toBool and toStr helpers drop the error and return a zero value instead.
 */
#include "orbelo/component/Variant.h"

#include <QColor>
#include <QFont>

#include <cmath>
#include <limits>

namespace orbelo::component {

// These names match the type tags that PropertyBag writes for i2, i4, bool, string, color and
// font.
const char* varTypeName(VarType t) {
    switch (t) {
    case VarType::Void:
        return "void";
    case VarType::I2:
        return "i2";
    case VarType::I4:
        return "i4";
    case VarType::Bool:
        return "bool";
    case VarType::String:
        return "string";
    case VarType::Variant:
        return "variant";
    case VarType::Color:
        return "color";
    case VarType::Font:
        return "font";
    }
    return "?";
}

bool isOmitted(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<Omitted>();
}

// Only one level is followed; a ByRef with no target reads as an invalid QVariant.
QVariant deref(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<ByRef>()) {
        const ByRef r = v.value<ByRef>();
        return r.target ? *r.target : QVariant();
    }
    return v;
}

// An unlisted code becomes "Error 1234" for code 1234.
QString errorDescription(int code) {
    switch (code) {
    case kErrInvalidCall:
        return QStringLiteral("Invalid procedure call or argument");
    case kErrOverflow:
        return QStringLiteral("Overflow");
    case kErrOutOfMemory:
        return QStringLiteral("Out of memory");
    case kErrTypeMismatch:
        return QStringLiteral("Type mismatch");
    case kErrReadOnly:
        return QStringLiteral("Property is read-only");
    case kErrUnknownMember:
        return QStringLiteral("Object doesn't support this property or method");
    case kErrNotOptional:
        return QStringLiteral("Argument not optional");
    case kErrWrongArgCount:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    }
    return QStringLiteral("Error %1").arg(code);
}

// For example, kErrOverflow with detail "Width" gives "Overflow: Width".
DispatchError makeError(int code, const QString& detail) {
    QString text = errorDescription(code);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return {code, text};
}

namespace {

enum class Num { None, Int, Real };

// The value as a number: integers exactly, reals as double; Booleans as -1 / 0; strings
// when they hold a number. `ok` false when it is not a number at all.
struct Number {
    Num kind = Num::None;
    qint64 i = 0;
    double d = 0;
};

// Strings are tried as an integer first, so "12" is exact; "1.5" becomes a Real, "true" in any
// case becomes -1 and "false" 0. An empty or non-numeric string, like any unlisted type, gives
// None.
Number asNumber(const QVariant& v) {
    Number n;
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        n.kind = Num::Int;
        break; // empty converts to 0
    case QMetaType::Bool:
        n.kind = Num::Int;
        n.i = v.toBool() ? -1 : 0;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        n.kind = Num::Int;
        n.i = v.toLongLong();
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit values above the signed maximum fall back to a double rather than
        // wrapping negative.
        if (v.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
            n.kind = Num::Int;
            n.i = qint64(v.toULongLong());
        } else {
            n.kind = Num::Real;
            n.d = double(v.toULongLong());
        }
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        n.kind = Num::Real;
        n.d = v.toDouble();
        break;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qlonglong i = s.toLongLong(&ok);
        if (ok) {
            n.kind = Num::Int;
            n.i = i;
            break;
        }
        const double d = s.toDouble(&ok);
        if (ok) {
            n.kind = Num::Real;
            n.d = d;
        } else if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            n.kind = Num::Int;
            n.i = -1;
        } else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            n.kind = Num::Int;
        }
        break;
    }
    default:
        break;
    }
    return n;
}

std::optional<QVariant> fail(DispatchError* error, int code, const QString& detail = {}) {
    if (error)
        *error = makeError(code, detail);
    return std::nullopt;
}

// A Real is range-checked as a double before the cast to qint64, so large or non-finite values
// never reach that cast. For qint16, 32767.5 rounds to 32768 and fails with Overflow, while the
// string "40000" is an Int and fails at the second check.
template <typename T> std::optional<QVariant> toInteger(const QVariant& v, DispatchError* error) {
    const Number n = asNumber(v);
    qint64 i = 0;
    if (n.kind == Num::Int) {
        i = n.i;
    } else if (n.kind == Num::Real) {
        if (!std::isfinite(n.d))
            return fail(error, kErrOverflow);
        const double r = std::nearbyint(n.d); // round half to even, as automation does
        if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
            return fail(error, kErrOverflow);
        i = qint64(r);
    } else {
        return fail(error, kErrTypeMismatch);
    }
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
        return fail(error, kErrOverflow);
    return QVariant::fromValue(T(i));
}

} // namespace

std::optional<QVariant> coerce(const QVariant& in, VarType type, DispatchError* error) {
    const QVariant v = deref(in);
    // Only a Variant parameter may receive an omitted argument; every other type reports "Argument
    // not optional".
    if (isOmitted(v) && type != VarType::Variant)
        return fail(error, kErrNotOptional);
    switch (type) {
    case VarType::Void:
        return QVariant();
    case VarType::Variant:
        return v;
    case VarType::I2:
        return toInteger<qint16>(v, error);
    case VarType::I4:
        return toInteger<qint32>(v, error);
    case VarType::Bool: {
        const Number n = asNumber(v);
        // Any nonzero number is true; an empty value is 0 and so false, and a non-numeric string
        // is a type mismatch.
        if (n.kind == Num::Int)
            return QVariant(n.i != 0);
        if (n.kind == Num::Real)
            return QVariant(n.d != 0);
        return fail(error, kErrTypeMismatch);
    }
    case VarType::String:
        switch (v.metaType().id()) {
        case QMetaType::UnknownType:
            return QVariant(QString());
        case QMetaType::QString:
            return v;
        case QMetaType::Bool:
            return QVariant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        default:
            break;
        }
        // Numbers become text through QVariant::toString; fonts and other non-numeric types are a
        // mismatch.
        if (asNumber(v).kind != Num::None)
            return QVariant(v.toString());
        return fail(error, kErrTypeMismatch);
    case VarType::Color:
        if (v.metaType().id() == QMetaType::QColor) {
            const QColor c = v.value<QColor>();
            // Red goes in the low byte and blue in bits 16 to 23: red 255, green 128, blue 0 gives
            // 0x0080FF (33023).
            return QVariant::fromValue(qint32(c.red() | c.green() << 8 | c.blue() << 16));
        }
        // Unsigned values are reinterpreted bit for bit with no range check, so 0xFFFFFFFF becomes
        // -1.
        if (v.metaType().id() == QMetaType::UInt || v.metaType().id() == QMetaType::ULong)
            return QVariant::fromValue(qint32(v.toUInt()));
        return toInteger<qint32>(v, error);
    case VarType::Font:
        if (v.metaType().id() == QMetaType::QFont)
            return v;
        return fail(error, kErrTypeMismatch);
    }
    return fail(error, kErrTypeMismatch);
}

// On any coercion error this returns 0; toBool returns false and toStr an empty string in the same
// case.
qint16 toI2(const QVariant& v) {
    const auto r = coerce(v, VarType::I2);
    return r ? r->value<qint16>() : qint16(0);
}
qint32 toI4(const QVariant& v) {
    const auto r = coerce(v, VarType::I4);
    return r ? r->value<qint32>() : 0;
}
bool toBool(const QVariant& v) {
    const auto r = coerce(v, VarType::Bool);
    return r && r->toBool();
}
QString toStr(const QVariant& v) {
    const auto r = coerce(v, VarType::String);
    return r ? r->toString() : QString();
}

} // namespace orbelo::component
