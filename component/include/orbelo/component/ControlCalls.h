#pragma once
// Typed calls of a control, for a program that holds one: every member of the control's
// surface table (Surface.h) as a C++ member function of the same name and types,
//
//     class TunestakCalls : public ControlCalls<DTunestak> {
//     public:
//         explicit TunestakCalls(Control* control = nullptr);
//         ORBELO_TUNESTAK_SURFACE(ORBELO_CALLS_MEMBER)
//     };
//
// A call goes straight to the control's early-bound interface when the control implements
// it (a control of this process); otherwise, or when LateBound is asked, it goes by DISPID
// through Invoke, as a container that only knows the dispatch interface calls it. Either way
// a failing call (a dispatch error, an exception, no control) is logged, kept as lastError()
// and answered with the member's failure value: the given result code for a method returning
// a 16-bit code, the empty value (0, false, "") otherwise.

#include "orbelo/component/Control.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Export.h"
#include "orbelo/component/Surface.h"
#include "orbelo/component/Variant.h"

#include <QFont>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>
#include <new>
#include <optional>
#include <type_traits>

namespace orbelo::component {

enum class Binding {
    Direct,    // through the interface when the control implements it
    LateBound, // always by DISPID
};

// How the calls of one control fail.
struct CallFailure {
    const QLoggingCategory& (*category)(); // where failures are logged
    const char* control;                   // the control's name in the messages
    qint16 resultCode;                     // a failed method's 16-bit result
};

// The part of the typed calls that does not depend on the interface.
class ORBELO_COMPONENT_EXPORT CallsBase {
public:
    CallsBase(const CallsBase&) = delete;
    CallsBase& operator=(const CallsBase&) = delete;

    Control* control() const { return control_.data(); }
    bool isValid() const { return control() != nullptr; }
    Binding binding() const { return binding_; }
    // The error of the last call; none when it succeeded.
    const std::optional<DispatchError>& lastError() const { return lastError_; }

protected:
    CallsBase(Control* control, const CallFailure& failure);
    ~CallsBase() = default;

    // A late-bound call; on failure logs, keeps the error and returns an invalid value.
    QVariant invoke(int dispid, int kind, const QVariantList& args) const;
    // Logs and keeps a failure of member `dispid` (0: a member of the direct path).
    void fail(int dispid, const DispatchError& error) const;
    // The failure value of a member returning R, called as `kind`.
    template <typename R> R failed(int kind) const {
        if constexpr (std::is_same_v<R, qint16>)
            return kind == kInvokeMethod ? failure_.resultCode : R{};
        else if constexpr (!std::is_void_v<R>)
            return R{};
    }
    // Runs `call` on the direct path: an exception becomes the error a late-bound call
    // would have raised.
    template <typename R, typename F> R guarded(int dispid, int kind, F&& call) const {
        try {
            return call();
        } catch (const std::bad_alloc&) {
            fail(dispid, makeError(kErrOutOfMemory));
        } catch (const std::exception& e) {
            fail(dispid, makeError(kErrInvalidCall, QString::fromLocal8Bit(e.what())));
        } catch (...) {
            fail(dispid, makeError(kErrInvalidCall));
        }
        return failed<R>(kind);
    }
    // True, with lastError() cleared, when a control is there to call.
    bool begin() const;

    QPointer<Control> control_;
    Binding binding_ = Binding::Direct;
    mutable std::optional<DispatchError> lastError_;

private:
    CallFailure failure_;
};

// An argument as a late-bound call passes it.
inline QVariant lateArgument(qint16 v) {
    return QVariant::fromValue(v);
}
inline QVariant lateArgument(qint32 v) {
    return QVariant::fromValue(v);
}
inline QVariant lateArgument(bool v) {
    return QVariant(v);
}
inline QVariant lateArgument(const QString& v) {
    return QVariant(v);
}
inline QVariant lateArgument(const QFont& v) {
    return QVariant::fromValue(v);
}
inline QVariant lateArgument(const QVariant& v) {
    return v;
}
// A variable passed by reference: the member may write it.
inline QVariant lateArgument(QVariant& v) {
    return byRef(v);
}
// An optional argument: an invalid value leaves it out.
struct OptionalArgument {};
inline QVariant lateArgument(const QVariant& v, OptionalArgument) {
    return v.isValid() ? v : omitted();
}

// A late-bound result as the member's C++ type, by the automation rules.
template <typename R> R lateResult(const QVariant& v) {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, qint16>)
        return toI2(v);
    else if constexpr (std::is_same_v<R, qint32>)
        return toI4(v);
    else if constexpr (std::is_same_v<R, bool>)
        return toBool(v);
    else if constexpr (std::is_same_v<R, QString>)
        return toStr(v);
    else if constexpr (std::is_same_v<R, QVariant>)
        return v;
    else
        return v.value<R>();
}

template <class I> class ControlCalls : public CallsBase {
public:
    using Interface = I;

    void setControl(Control* control) {
        control_ = control;
        interface_ = qobject_cast<I*>(control);
    }
    void setBinding(Binding binding) { binding_ = binding; }
    // True when calls go through the interface.
    bool isDirect() const { return direct() != nullptr; }

protected:
    ControlCalls(Control* control, const CallFailure& failure) : CallsBase(nullptr, failure) {
        setControl(control);
    }

    I* direct() const { return binding_ == Binding::Direct && control_ ? interface_ : nullptr; }

    // One member: `onInterface(I&)` calls it directly, `arguments()` gives the late-bound
    // call's arguments.
    template <typename R, typename Direct, typename Late>
    R member(int dispid, int kind, Direct&& onInterface, Late&& arguments) const {
        if (!begin())
            return failed<R>(kind);
        if (I* i = direct())
            return guarded<R>(dispid, kind, [&]() -> R { return onInterface(*i); });
        return lateCall<R>(dispid, kind, arguments());
    }
    // A stock member: directly through the control's own members.
    template <typename R, typename Direct, typename Late>
    R stockMember(int dispid, int kind, Direct&& onControl, Late&& arguments) const {
        if (!begin())
            return failed<R>(kind);
        if (binding_ == Binding::Direct)
            return guarded<R>(dispid, kind, [&]() -> R { return onControl(*control_); });
        return lateCall<R>(dispid, kind, arguments());
    }
    // A member of the direct path only: `fallback()` does its work by late-bound calls.
    template <typename R, typename Direct, typename Fallback>
    R directMember(Direct&& onInterface, Fallback&& fallback) const {
        if (!begin())
            return failed<R>(kInvokeMethod);
        if (I* i = direct())
            return guarded<R>(0, kInvokeMethod, [&]() -> R { return onInterface(*i); });
        return fallback();
    }

private:
    template <typename R> R lateCall(int dispid, int kind, const QVariantList& args) const {
        const QVariant v = invoke(dispid, kind, args);
        if (lastError_)
            return failed<R>(kind);
        return lateResult<R>(v);
    }

    I* interface_ = nullptr;
};

} // namespace orbelo::component

// clang-format off

// The typed members of one surface table row (nothing for an event), declared and defined in
// the class body of a ControlCalls<I>.
#define ORBELO_CALLS_MEMBER(kind, ...) ORBELO_CALLS_MEMBER_##kind(__VA_ARGS__)
#define ORBELO_CALLS_MEMBER_PROPERTY(dispid, name, type, ...)                                 \
    ORBELO_CALLS_MEMBER_PROPERTY_GET(dispid, name, type __VA_OPT__(, __VA_ARGS__))             \
    void Set##name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__) __VA_OPT__(,)         \
                   ::orbelo::component::In<type> value) {                                      \
        member<void>(                                                                          \
            dispid, ::orbelo::component::kInvokePropertyPut,                                   \
            [&](Interface& i) {                                                                \
                i.Set##name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_NAME, __VA_ARGS__) __VA_OPT__(,) \
                            value);                                                            \
            },                                                                                 \
            [&] {                                                                              \
                return QVariantList{ORBELO_PP_LIST(ORBELO_CALLS_LATE_ARG, __VA_ARGS__)         \
                                    __VA_OPT__(,) ::orbelo::component::lateArgument(value)};   \
            });                                                                                \
    }
#define ORBELO_CALLS_MEMBER_PROPERTY_GET(dispid, name, type, ...)                             \
    type name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__)) const {                  \
        return member<type>(                                                                  \
            dispid, ::orbelo::component::kInvokePropertyGet,                                  \
            [&](Interface& i) { return i.name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_NAME, __VA_ARGS__)); }, \
            [&] { return QVariantList{ORBELO_PP_LIST(ORBELO_CALLS_LATE_ARG, __VA_ARGS__)}; }); \
    }
#define ORBELO_CALLS_MEMBER_METHOD(dispid, name, result, ...)                                 \
    result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) {                            \
        return member<result>(                                                                \
            dispid, ::orbelo::component::kInvokeMethod,                                       \
            [&](Interface& i) { return i.name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_NAME, __VA_ARGS__)); }, \
            [&] { return QVariantList{ORBELO_PP_LIST(ORBELO_CALLS_LATE_ARG, __VA_ARGS__)}; }); \
    }
#define ORBELO_CALLS_MEMBER_STOCK_PROPERTY(dispid, name, type)                                \
    type name() const {                                                                       \
        return stockMember<type>(                                                             \
            dispid, ::orbelo::component::kInvokePropertyGet,                                  \
            [&](::orbelo::component::Control& c) { return c.name(); },                        \
            [&] { return QVariantList{}; });                                                  \
    }                                                                                         \
    void Set##name(::orbelo::component::In<type> value) {                                     \
        stockMember<void>(                                                                    \
            dispid, ::orbelo::component::kInvokePropertyPut,                                  \
            [&](::orbelo::component::Control& c) { c.Set##name(value); },                     \
            [&] { return QVariantList{::orbelo::component::lateArgument(value)}; });          \
    }
#define ORBELO_CALLS_MEMBER_STOCK_METHOD(dispid, name, result) \
    ORBELO_CALLS_MEMBER_METHOD(dispid, name, result)
#define ORBELO_CALLS_MEMBER_EVENT(...)
#define ORBELO_CALLS_MEMBER_STOCK_EVENT(...)
#define ORBELO_CALLS_MEMBER_DIRECT(name, result, ...)                                         \
    result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) {                            \
        return directMember<result>(                                                          \
            [&](Interface& i) { return i.name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_NAME, __VA_ARGS__)); }, \
            [&] { return name##LateBound(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_NAME, __VA_ARGS__)); }); \
    }

// One argument of a late-bound call.
#define ORBELO_CALLS_LATE_ARG(a) ORBELO_CALLS_LATE_ARG_I a
#define ORBELO_CALLS_LATE_ARG_I(type, name, ...) \
    ::orbelo::component::lateArgument(name __VA_OPT__(, ::orbelo::component::OptionalArgument{}))

// clang-format on
