#pragma once
// Automation values as they cross a control's dispatch interface, carried in QVariant:
// 16-bit (qint16) and 32-bit (qint32) signed integers, Booleans, strings, colours, fonts,
// an omitted optional argument (Omitted) and an argument passed by reference (ByRef).
//
// coerce() converts a value to the type a member declares, by the usual automation rules:
// integers are range-checked (error 6), a Boolean becomes -1 / 0 as an integer and any
// non-zero integer is true, numbers and strings convert both ways where the text is a
// number (error 13 otherwise).

#include "orbelo/component/Export.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace orbelo::component {

// The type a member declares for an argument, a property or a result.
enum class VarType {
    Void,    // no value (a method's result)
    I2,      // 16-bit signed
    I4,      // 32-bit signed
    Bool,    // Boolean: 0 false, -1 (any non-zero) true
    String,  // Unicode text
    Variant, // any value, passed on unchanged (optional arguments, by-reference variants)
    Color,   // container colour (32-bit: 0x00bbggrr, or 0x800000nn for a system colour)
    Font,    // font object (QFont)
};

ORBELO_COMPONENT_EXPORT const char* varTypeName(VarType t);

// An optional argument the caller left out. It arrives as a value of its own kind, so that
// a control can tell it from an empty or zero value.
struct Omitted {
    bool operator==(const Omitted&) const = default;
};

// An argument passed by reference: the caller's value, which a member may read and write.
struct ByRef {
    QVariant* target = nullptr;
    bool operator==(const ByRef&) const = default;
};

inline QVariant omitted() {
    return QVariant::fromValue(Omitted{});
}
inline QVariant byRef(QVariant& v) {
    return QVariant::fromValue(ByRef{&v});
}
ORBELO_COMPONENT_EXPORT bool isOmitted(const QVariant& v);
// The value itself, or the referenced value of a ByRef (followed once).
ORBELO_COMPONENT_EXPORT QVariant deref(const QVariant& v);

// Errors raised to the caller of a dispatch call. Numbers are the automation run-time error
// numbers a late-bound caller receives.
enum DispatchErrorCode : int {
    kErrInvalidCall = 5,     // the member failed unexpectedly
    kErrOverflow = 6,        // an integer does not fit the declared type
    kErrOutOfMemory = 7,     // no storage
    kErrTypeMismatch = 13,   // a value cannot be converted to the declared type
    kErrReadOnly = 383,      // put on a read-only property
    kErrUnknownMember = 438, // no member with this DISPID, or not of the kind asked
    kErrNotOptional = 449,   // a required argument was left out
    kErrWrongArgCount = 450, // wrong number of arguments
};

struct DispatchError {
    int code = 0;
    QString description;
};

// The standard description of an error number.
ORBELO_COMPONENT_EXPORT QString errorDescription(int code);
ORBELO_COMPONENT_EXPORT DispatchError makeError(int code, const QString& detail = {});

// Converts `v` (a ByRef is followed) to `type`. On failure returns nothing and fills `error`.
ORBELO_COMPONENT_EXPORT std::optional<QVariant> coerce(const QVariant& v, VarType type,
                                                       DispatchError* error = nullptr);

// Convenience for callers: the value as a 16-bit / 32-bit integer, Boolean or string by
// the same rules (0, false or "" when it cannot be converted).
ORBELO_COMPONENT_EXPORT qint16 toI2(const QVariant& v);
ORBELO_COMPONENT_EXPORT qint32 toI4(const QVariant& v);
ORBELO_COMPONENT_EXPORT bool toBool(const QVariant& v);
ORBELO_COMPONENT_EXPORT QString toStr(const QVariant& v);

} // namespace orbelo::component

Q_DECLARE_METATYPE(orbelo::component::Omitted)
Q_DECLARE_METATYPE(orbelo::component::ByRef)
