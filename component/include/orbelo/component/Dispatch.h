#pragma once
// Late-bound calls by DISPID. Each control keeps one DispatchTable next to its class: every
// member of its dispatch interface (DISPID, name, kind, argument and result types, and the
// code that runs it) and every event of its event interface (DISPID, name, arguments and
// the control's signal that raises it).
//
// Invoke() is the one entry point of a late-bound caller: it finds the member, checks the
// kind of call and the argument count, converts the arguments to the declared types,
// runs the member and converts the result; it never lets an exception through.

#include "orbelo/component/Export.h"
#include "orbelo/component/Variant.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace orbelo::component {

class Control;

enum class MemberKind { Property, Method, Event };

struct Param {
    QString name;
    VarType type = VarType::Variant;
    bool optional = false; // may be left out: arrives as Omitted
    bool byRef = false;    // passed by reference
};

// Runs a property get or a method; `args` are converted to the declared types (optional
// arguments left out are Omitted; by-reference variants stay ByRef).
using MemberCall = std::function<QVariant(Control& control, const QVariantList& args)>;
// Runs a property put: `index` holds the index arguments of an indexed property.
using MemberPut =
    std::function<void(Control& control, const QVariantList& index, const QVariant& value)>;

struct DispatchMember {
    int dispid = 0;
    QString name;
    MemberKind kind = MemberKind::Method;
    VarType type = VarType::Void; // property type or method result; Void for events
    QList<Param> params;          // index arguments, method arguments or event arguments
    bool readOnly = false;        // property without put
    bool stock = false;           // a stock member of the framework
    MemberCall call;              // property get or method
    MemberPut put;                // property put
    QByteArray signal;            // events: normalized signature of the control's signal

    int requiredParams() const;
};

// Builders of table rows. A property without a put is read-only; `index` makes it indexed.
ORBELO_COMPONENT_EXPORT DispatchMember propertyMember(int dispid, const QString& name, VarType type,
                                                      MemberCall get, MemberPut put = {},
                                                      QList<Param> index = {});
ORBELO_COMPONENT_EXPORT DispatchMember methodMember(int dispid, const QString& name, VarType result,
                                                    QList<Param> params, MemberCall call);
ORBELO_COMPONENT_EXPORT DispatchMember eventMember(int dispid, const QString& name,
                                                   QList<Param> params, const char* signal);

class ORBELO_COMPONENT_EXPORT DispatchTable {
public:
    DispatchTable(QString dispatchInterface, QString eventInterface,
                  std::vector<DispatchMember> members);

    const QString& dispatchInterface() const { return dispatchInterface_; }
    const QString& eventInterface() const { return eventInterface_; }
    const std::vector<DispatchMember>& members() const { return members_; }

    // A member of the dispatch interface (events == false) or of the event interface.
    const DispatchMember* find(int dispid, bool events = false) const;
    const DispatchMember* findByName(QStringView name, bool events = false) const;

private:
    QString dispatchInterface_;
    QString eventInterface_;
    std::vector<DispatchMember> members_;
};

// The kinds of call, combinable as a late-bound caller does (method | property get).
enum InvokeKind : int {
    kInvokeMethod = 1,
    kInvokePropertyGet = 2,
    kInvokePropertyPut = 4,
};

struct InvokeResult {
    QVariant value; // the result, of the member's declared type; invalid for none
    std::optional<DispatchError> error;
    bool ok() const { return !error.has_value(); }
};

// Calls member `dispid` of `control`'s dispatch interface. For a property put the last
// argument is the new value, the ones before it the index.
ORBELO_COMPONENT_EXPORT InvokeResult Invoke(Control& control, int dispid, int kind,
                                            const QVariantList& args = {});
// The same by member name (case-insensitive), for property pages and tools.
ORBELO_COMPONENT_EXPORT InvokeResult InvokeByName(Control& control, QStringView name, int kind,
                                                  const QVariantList& args = {});

// Receives every event the control raises: its DISPID and its arguments in order (a
// by-reference argument arrives as ByRef; what the handler writes there goes back to the
// control). Returns false when `control` lacks a signal its table names.
using EventHandler = std::function<void(int dispid, const QVariantList& args)>;
ORBELO_COMPONENT_EXPORT bool connectEvents(Control& control, QObject* context,
                                           EventHandler handler);

} // namespace orbelo::component
