#pragma once
// Rows of a control's dispatch table made from the control's own member functions, so that
// every member of an interface is one line of its table:
//
//     methodRow(id::AddFile, "AddFile", &CTunestakCtrl::AddFile, {"file", "flag", "pri", "grp"})
//     propertyRow(id::ListCount, "ListCount", &CRowluxCtrl::ListCount)        // read-only
//     propertyRow(id::Sorted, "Sorted", &CRowluxCtrl::Sorted, &CRowluxCtrl::SetSorted)
//     propertyRow(id::List, "List", &CRowluxCtrl::List, &CRowluxCtrl::SetList, {"index"})
//     eventRow(id::MoveListAppend, "MoveListAppend", &CRowluxCtrl::MoveListAppend, {"appnum"})
//
// A control whose members are declared in a surface table (Surface.h) gets these rows from
// the table, each bound to the member function of exactly the declared signature:
//
//     #define ROW(kind, ...) ORBELO_DISPATCH_ROW(CTunestakCtrl, kind, __VA_ARGS__)
//     std::vector<DispatchMember> rows{ORBELO_TUNESTAK_SURFACE(ROW)};
//
// The declared types follow the C++ types: qint16 I2, qint32 I4, bool Bool, QString String,
// QVariant Variant, QFont Font, void Void; a `QVariant&` parameter is passed by reference.
// withType() declares another type where the C++ type does not say it (a colour in a qint32).
// The arguments Invoke() has converted to the declared types reach the member as its
// parameter types; a const QVariant& argument arrives with a by-reference value followed.

#include "orbelo/component/Control.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Surface.h"
#include "orbelo/component/Variant.h"

#include <QFont>
#include <QMetaMethod>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orbelo::component {

// The name of an argument in a row; optionalParam() marks one that a caller may leave out.
struct ParamName {
    ParamName(const char* n, bool opt = false) : name(n), optional(opt) {}
    const char* name;
    bool optional;
};
inline ParamName optionalParam(const char* name) {
    return {name, true};
}

// The same row with another declared type (property type or method result).
inline DispatchMember withType(DispatchMember m, VarType type) {
    m.type = type;
    return m;
}

namespace rows_detail {

template <typename> inline constexpr bool kUnsupported = false;

template <typename T> constexpr VarType varTypeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>)
        return VarType::Void;
    else if constexpr (std::is_same_v<U, bool>)
        return VarType::Bool;
    else if constexpr (std::is_same_v<U, qint16>)
        return VarType::I2;
    else if constexpr (std::is_same_v<U, qint32>)
        return VarType::I4;
    else if constexpr (std::is_same_v<U, QString>)
        return VarType::String;
    else if constexpr (std::is_same_v<U, QVariant>)
        return VarType::Variant;
    else if constexpr (std::is_same_v<U, QFont>)
        return VarType::Font;
    else
        static_assert(kUnsupported<U>, "no automation type for this C++ type");
}

// What a pointer to a member function takes and gives.
template <typename F> struct MemberFn;
template <class C, typename R, typename... A> struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class C, typename R, typename... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};

// One argument, held in the parameter's own type for the call.
template <typename A> struct ArgValue {
    using T = std::remove_cvref_t<A>;
    explicit ArgValue(const QVariant& v) : value(v.template value<T>()) {}
    T& get() { return value; }
    T value;
};
template <> struct ArgValue<const QVariant&> {
    explicit ArgValue(const QVariant& v) : value(deref(v)) {}
    const QVariant& get() { return value; }
    QVariant value;
};
template <> struct ArgValue<QVariant> : ArgValue<const QVariant&> {
    using ArgValue<const QVariant&>::ArgValue;
};
// By reference: the caller's variable, or a local copy when the caller passed a value.
template <> struct ArgValue<QVariant&> {
    explicit ArgValue(const QVariant& v) : local(deref(v)), target(v.value<ByRef>().target) {}
    QVariant& get() { return target ? *target : local; }
    QVariant local;
    QVariant* target;
};

template <typename F, std::size_t... I>
QVariant invokeWith(F fn, Control& control, const QVariantList& a, std::index_sequence<I...>) {
    using M = MemberFn<F>;
    auto& c = static_cast<typename M::Class&>(control);
    std::tuple<ArgValue<std::tuple_element_t<I, typename M::Args>>...> args{
        ArgValue<std::tuple_element_t<I, typename M::Args>>(a.at(qsizetype(I)))...};
    if constexpr (std::is_void_v<typename M::Result>) {
        std::invoke(fn, c, std::get<I>(args).get()...);
        return {};
    } else {
        return QVariant::fromValue(std::invoke(fn, c, std::get<I>(args).get()...));
    }
}

template <typename F> QVariant invokeMember(F fn, Control& control, const QVariantList& args) {
    return invokeWith(fn, control, args, std::make_index_sequence<MemberFn<F>::arity>());
}

// The parameters of the first `count` arguments of F, named.
template <typename F, std::size_t... I>
QList<Param> paramsOf(std::initializer_list<ParamName> names, std::index_sequence<I...>) {
    using Args = typename MemberFn<F>::Args;
    Q_ASSERT(names.size() == sizeof...(I));
    QList<Param> params;
    (
        [&] {
            using A = std::tuple_element_t<I, Args>;
            const ParamName& n = names.begin()[I];
            constexpr bool byRef =
                std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
            params.append(Param{QString::fromLatin1(n.name), varTypeOf<A>(), n.optional, byRef});
        }(),
        ...);
    return params;
}

} // namespace rows_detail

// A method of the dispatch interface; `params` names the member function's parameters.
template <typename F>
DispatchMember methodRow(int dispid, const char* name, F fn,
                         std::initializer_list<ParamName> params = {}) {
    using M = rows_detail::MemberFn<F>;
    return methodMember(
        dispid, QString::fromLatin1(name), rows_detail::varTypeOf<typename M::Result>(),
        rows_detail::paramsOf<F>(params, std::make_index_sequence<M::arity>()),
        [fn](Control& c, const QVariantList& a) { return rows_detail::invokeMember(fn, c, a); });
}

// A property: its get, its put (none: read-only) and, for an indexed property, the names
// of the index arguments the get takes first (the put takes them, then the value).
template <typename G, typename S = std::nullptr_t>
DispatchMember propertyRow(int dispid, const char* name, G get, S set = nullptr,
                           std::initializer_list<ParamName> index = {}) {
    using M = rows_detail::MemberFn<G>;
    MemberPut put;
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
        static_assert(rows_detail::MemberFn<S>::arity == M::arity + 1,
                      "a put takes the index arguments of the get and the value");
        put = [set](Control& c, const QVariantList& idx, const QVariant& v) {
            rows_detail::invokeMember(set, c, QVariantList(idx) << v);
        };
    }
    return propertyMember(
        dispid, QString::fromLatin1(name), rows_detail::varTypeOf<typename M::Result>(),
        [get](Control& c, const QVariantList& a) { return rows_detail::invokeMember(get, c, a); },
        std::move(put), rows_detail::paramsOf<G>(index, std::make_index_sequence<M::arity>()));
}

// An event: the control's signal and the names of its arguments.
template <typename F>
DispatchMember eventRow(int dispid, const char* name, F signal,
                        std::initializer_list<ParamName> params = {}) {
    using M = rows_detail::MemberFn<F>;
    const QByteArray signature = QMetaMethod::fromSignal(signal).methodSignature();
    Q_ASSERT(!signature.isEmpty());
    return eventMember(dispid, QString::fromLatin1(name),
                       rows_detail::paramsOf<F>(params, std::make_index_sequence<M::arity>()),
                       signature.constData());
}

} // namespace orbelo::component

// clang-format off

// The dispatch row of one surface table row, for the control class `cls` (nothing for a
// member of the direct path only). Each expands to a row followed by a comma.
#define ORBELO_DISPATCH_ROW(cls, kind, ...) ORBELO_DISPATCH_ROW_##kind(cls, __VA_ARGS__)
#define ORBELO_DISPATCH_ROW_PROPERTY(cls, dispid, name, type, ...)                            \
    ::orbelo::component::propertyRow(                                                         \
        dispid, #name,                                                                        \
        static_cast<type (cls::*)(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_TYPE, __VA_ARGS__)) const>( \
            &cls::name),                                                                      \
        static_cast<void (cls::*)(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_TYPE, __VA_ARGS__)       \
                                  __VA_OPT__(,) ::orbelo::component::In<type>)>(&cls::Set##name), \
        {ORBELO_PP_LIST(ORBELO_DISPATCH_PARAM_NAME, __VA_ARGS__)}),
#define ORBELO_DISPATCH_ROW_PROPERTY_GET(cls, dispid, name, type, ...)                        \
    ::orbelo::component::propertyRow(                                                         \
        dispid, #name,                                                                        \
        static_cast<type (cls::*)(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_TYPE, __VA_ARGS__)) const>( \
            &cls::name),                                                                      \
        nullptr, {ORBELO_PP_LIST(ORBELO_DISPATCH_PARAM_NAME, __VA_ARGS__)}),
#define ORBELO_DISPATCH_ROW_METHOD(cls, dispid, name, result, ...)                            \
    ::orbelo::component::methodRow(                                                           \
        dispid, #name,                                                                        \
        static_cast<result (cls::*)(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_TYPE, __VA_ARGS__))>(   \
            &cls::name),                                                                      \
        {ORBELO_PP_LIST(ORBELO_DISPATCH_PARAM_NAME, __VA_ARGS__)}),
#define ORBELO_DISPATCH_ROW_STOCK_PROPERTY(cls, dispid, ...) \
    ::orbelo::component::Control::stockMember(dispid),
#define ORBELO_DISPATCH_ROW_STOCK_METHOD ORBELO_DISPATCH_ROW_STOCK_PROPERTY
#define ORBELO_DISPATCH_ROW_EVENT(cls, dispid, name, ...)                                     \
    ::orbelo::component::eventRow(                                                            \
        dispid, #name,                                                                        \
        static_cast<void (cls::*)(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_TYPE, __VA_ARGS__))>(     \
            &cls::name),                                                                      \
        {ORBELO_PP_LIST(ORBELO_DISPATCH_PARAM_NAME, __VA_ARGS__)}),
#define ORBELO_DISPATCH_ROW_STOCK_EVENT(cls, dispid, ...) \
    ::orbelo::component::Control::stockEvent(dispid),
#define ORBELO_DISPATCH_ROW_DIRECT(...)

// The name of an argument in a row: ParamName("file"), or optionalParam("ftype").
#define ORBELO_DISPATCH_PARAM_NAME(a) ORBELO_DISPATCH_PARAM_NAME_I a
#define ORBELO_DISPATCH_PARAM_NAME_I(type, name, ...) \
    ::orbelo::component::ParamName(#name __VA_OPT__(, true))

// clang-format on
