/*
 * Builds and looks up a control's dispatch members (properties, methods and events) and runs
 * late-bound calls on them. Invoke finds a member by DISPID, converts the arguments to the
 * parameter types, and calls its get, put or call function, turning every failure, thrown
 * exceptions included, into an error result. connectEvents goes the other way: a relay object with
 * dynamic slots receives the control's event signals and passes them with their DISPID and
 * arguments to one handler, then writes by-reference integer arguments back.
 */
#include "orbelo/component/Dispatch.h"

#include "orbelo/component/Control.h"

#include <QMetaMethod>
#include <QPointer>

#include <exception>
#include <new>

namespace orbelo::component {

int DispatchMember::requiredParams() const {
    int n = 0;
    for (const Param& p : params)
        if (!p.optional)
            ++n;
    return n;
}

DispatchMember propertyMember(int dispid, const QString& name, VarType type, MemberCall get,
                              MemberPut put, QList<Param> index) {
    DispatchMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = MemberKind::Property;
    m.type = type;
    m.params = std::move(index);
    // A property with no put function is read-only.
    m.readOnly = !put;
    m.call = std::move(get);
    m.put = std::move(put);
    return m;
}

DispatchMember methodMember(int dispid, const QString& name, VarType result, QList<Param> params,
                            MemberCall call) {
    DispatchMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = MemberKind::Method;
    m.type = result;
    m.params = std::move(params);
    m.call = std::move(call);
    return m;
}

DispatchMember eventMember(int dispid, const QString& name, QList<Param> params,
                           const char* signal) {
    DispatchMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = MemberKind::Event;
    m.params = std::move(params);
    // Normalized so the text matches what indexOfSignal looks up in connectEvents.
    m.signal = QMetaObject::normalizedSignature(signal);
    return m;
}

DispatchTable::DispatchTable(QString dispatchInterface, QString eventInterface,
                             std::vector<DispatchMember> members)
    : dispatchInterface_(std::move(dispatchInterface)), eventInterface_(std::move(eventInterface)),
      members_(std::move(members)) {}

// Returns the first match. Event and non-event members are searched separately, so an event may
// share a DISPID with a property or method.
const DispatchMember* DispatchTable::find(int dispid, bool events) const {
    for (const DispatchMember& m : members_)
        if (m.dispid == dispid && (m.kind == MemberKind::Event) == events)
            return &m;
    return nullptr;
}

// Names match without regard to case, e.g. backcolor finds BackColor.
const DispatchMember* DispatchTable::findByName(QStringView name, bool events) const {
    for (const DispatchMember& m : members_)
        if ((m.kind == MemberKind::Event) == events &&
            QStringView(m.name).compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

namespace {

InvokeResult failure(int code, const QString& detail = {}) {
    InvokeResult r;
    r.error = makeError(code, detail);
    return r;
}

// Converts `args` to `params`: missing optional arguments become Omitted, by-reference
// variants stay references (the member follows them), everything else is converted.
std::optional<QVariantList> convertArgs(const DispatchMember& m, const QList<Param>& params,
                                        const QVariantList& args, DispatchError* error) {
    // Arguments may stop before any optional parameter. Example: params (a required, b optional)
    // with args [x] gives [coerce(x), omitted()]. Too few or too many arguments fail, and the
    // message gives the full parameter count.
    int required = 0;
    for (const Param& p : params)
        if (!p.optional)
            ++required;
    if (args.size() < required || args.size() > params.size()) {
        *error = makeError(kErrWrongArgCount, QStringLiteral("%1 takes %2 argument(s), got %3")
                                                  .arg(m.name)
                                                  .arg(params.size())
                                                  .arg(args.size()));
        return std::nullopt;
    }
    QVariantList out;
    for (int i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        // An optional argument passed as the Omitted marker, even behind a reference, counts as
        // missing.
        if (i >= args.size() || (p.optional && isOmitted(deref(args[i])))) {
            out << omitted();
            continue;
        }
        if (p.type == VarType::Variant) {
            out << args[i];
            continue;
        }
        DispatchError e;
        // A coercion failure keeps coerce's error code and adds the argument position and member
        // name.
        const auto v = coerce(args[i], p.type, &e);
        if (!v) {
            *error = makeError(
                e.code, QStringLiteral("argument %1 (%2) of %3").arg(i + 1).arg(p.name, m.name));
            return std::nullopt;
        }
        out << *v;
    }
    return out;
}

// Void results are dropped, Variant and Font values pass through, and a value that can't be
// coerced to the declared type is returned unchanged instead of failing the call.
QVariant typedResult(const QVariant& v, VarType type) {
    if (type == VarType::Void)
        return {};
    if (type == VarType::Variant || type == VarType::Font)
        return v;
    const auto r = coerce(v, type);
    return r ? *r : v;
}

} // namespace

InvokeResult Invoke(Control& control, int dispid, int kind, const QVariantList& args) {
    const DispatchMember* m = control.dispatchTable().find(dispid);
    if (!m)
        return failure(kErrUnknownMember, QStringLiteral("DISPID %1").arg(dispid));
    try {
        DispatchError error;
        // For a put, the last argument is the value and the ones before it are the index. Example:
        // args [2, "x"] on a one-index property give index [2] and value "x". Unlike a get, every
        // index argument must be present.
        if (m->kind == MemberKind::Property && (kind & kInvokePropertyPut)) {
            if (m->readOnly || !m->put)
                return failure(kErrReadOnly, m->name);
            if (args.isEmpty())
                return failure(kErrWrongArgCount, m->name);
            const QVariantList index = args.mid(0, args.size() - 1);
            const auto conv = convertArgs(*m, m->params, index, &error);
            if (!conv)
                return InvokeResult{{}, error};
            if (index.size() != m->params.size())
                return failure(kErrWrongArgCount, m->name);
            QVariant value = args.last();
            if (m->type != VarType::Variant) {
                const auto v = coerce(value, m->type, &error);
                if (!v)
                    return failure(error.code, QStringLiteral("value of %1").arg(m->name));
                value = *v;
            }
            m->put(control, *conv, value);
            return {};
        }
        // A property get also answers a method call, and a method also answers a get. A put on a
        // method, or any call on an event, falls through to the unknown-member error.
        if (m->kind == MemberKind::Property && (kind & (kInvokePropertyGet | kInvokeMethod))) {
            const auto conv = convertArgs(*m, m->params, args, &error);
            if (!conv)
                return InvokeResult{{}, error};
            return {typedResult(m->call(control, *conv), m->type), std::nullopt};
        }
        if (m->kind == MemberKind::Method && (kind & (kInvokeMethod | kInvokePropertyGet))) {
            const auto conv = convertArgs(*m, m->params, args, &error);
            if (!conv)
                return InvokeResult{{}, error};
            return {typedResult(m->call(control, *conv), m->type), std::nullopt};
        }
        return failure(kErrUnknownMember,
                       QStringLiteral("%1 cannot be called this way").arg(m->name));
    } catch (const std::bad_alloc&) {
        return failure(kErrOutOfMemory);
    } catch (const std::exception& e) {
        return failure(kErrInvalidCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failure(kErrInvalidCall);
    }
}

// Resolves the name, then goes through Invoke, so name and DISPID calls share one path.
InvokeResult InvokeByName(Control& control, QStringView name, int kind, const QVariantList& args) {
    const DispatchMember* m = control.dispatchTable().findByName(name);
    if (!m)
        return failure(kErrUnknownMember, name.toString());
    return Invoke(control, m->dispid, kind, args);
}

namespace {

// Receives the control's event signals through dynamic slots (one per event) and hands
// them to the handler with their DISPID and arguments.
class EventRelay : public QObject {
public:
    struct Slot {
        int dispid;
        QList<Param> params;
    };

    EventRelay(QObject* parent, EventHandler handler)
        : QObject(parent), handler_(std::move(handler)) {}

    // Returns an absolute method index: the first slot comes right after QObject's own methods, so
    // the connection lands in qt_metacall below.
    int addSlot(Slot s) {
        slots_.push_back(std::move(s));
        return QObject::staticMetaObject.methodCount() + int(slots_.size()) - 1;
    }

    // The base call takes away QObject's method count, leaving the slot's position; a negative id
    // was handled by the base. Returning -1 marks the call as handled.
    int qt_metacall(QMetaObject::Call call, int id, void** a) override {
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < int(slots_.size()))
            deliver(slots_[size_t(id)], a);
        return -1;
    }

private:
    void deliver(const Slot& s, void** a) {
        QVariantList args;
        // Sized once before any element is used, so by-reference entries in args point into
        // storage that never moves.
        std::vector<QVariant> refs(size_t(s.params.size()));
        for (int i = 0; i < s.params.size(); ++i) {
            const Param& p = s.params[i];
            // In Qt's metacall array a[0] is the return slot, so argument i sits at a[i + 1]; each
            // pointer is read according to the parameter's declared type.
            void* arg = a[i + 1];
            QVariant v;
            switch (p.type) {
            case VarType::I2:
                v = QVariant::fromValue(*static_cast<short*>(arg));
                break;
            case VarType::I4:
                v = QVariant::fromValue(*static_cast<int*>(arg));
                break;
            case VarType::Bool:
                v = *static_cast<bool*>(arg);
                break;
            case VarType::String:
                v = *static_cast<QString*>(arg);
                break;
            default:
                v = *static_cast<QVariant*>(arg);
                break;
            }
            if (p.byRef) {
                refs[size_t(i)] = v;
                args << byRef(refs[size_t(i)]);
            } else {
                args << v;
            }
        }
        try {
            handler_(s.dispid, args);
        } catch (...) {
            // An event sink's failure stays with the sink.
        }
        // Only I2 and I4 by-reference values are copied back into the signal's arguments; this is
        // how a handler can change values such as a key code that the emitter inspects.
        for (int i = 0; i < s.params.size(); ++i) {
            const Param& p = s.params[i];
            if (!p.byRef)
                continue;
            if (p.type == VarType::I2)
                *static_cast<short*>(a[i + 1]) = toI2(refs[size_t(i)]);
            else if (p.type == VarType::I4)
                *static_cast<int*>(a[i + 1]) = toI4(refs[size_t(i)]);
        }
    }

    EventHandler handler_;
    std::vector<Slot> slots_;
};

} // namespace

// Each call makes its own relay, so connecting twice sends every event to both handlers. The relay
// belongs to the context, or to the control when there is none, and is also deleted once the
// control is destroyed.
bool connectEvents(Control& control, QObject* context, EventHandler handler) {
    auto* relay = new EventRelay(context ? context : &control, std::move(handler));
    QObject::connect(&control, &QObject::destroyed, relay, &QObject::deleteLater);
    bool all = true;
    const QMetaObject* mo = control.metaObject();
    for (const DispatchMember& m : control.dispatchTable().members()) {
        if (m.kind != MemberKind::Event)
            continue;
        const int signal = mo->indexOfSignal(m.signal.constData());
        if (signal < 0) {
            all = false;
            continue;
        }
        const int slot = relay->addSlot({m.dispid, m.params});
        // A direct connection runs the handler before emit returns, on the emitting thread, so
        // by-reference values are written back before the emitter reads them.
        if (!QMetaObject::connect(&control, signal, relay, slot, Qt::DirectConnection))
            all = false;
    }
    // False if any event's signal was not found or could not be connected; the other events stay
    // connected.
    return all;
}

} // namespace orbelo::component
