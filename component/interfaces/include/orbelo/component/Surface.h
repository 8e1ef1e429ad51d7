#pragma once
// One declaration of a control's surface. Each control's interface header holds a table, an
// X-macro of rows, from which everything else about its members is generated:
//
//     #define ORBELO_TUNESTAK_SURFACE(X)
//         X(PROPERTY, 1, FileBase, QString)
//         X(METHOD, 9, AddFile, qint16, (QString, file), (qint32, flag), (qint16, pri), ...)
//         ...    (each line ended by a backslash)
//
// Rows, by kind (arguments are (type, name) or (type, name, optional); the type is the value
// type, a reference type for an argument passed by reference):
//
//     X(PROPERTY, dispid, Name, Type, index arguments...)      Name() const, SetName(value)
//     X(PROPERTY_GET, dispid, Name, Type, index arguments...)  read-only: Name() const
//     X(METHOD, dispid, Name, Result, arguments...)
//     X(STOCK_PROPERTY, dispid, Name, Type)   a stock property of Control (not on the interface)
//     X(STOCK_METHOD, dispid, Name, Result)   a stock method the control implements
//     X(EVENT, dispid, Name, arguments...)    the control's signal of that name
//     X(STOCK_EVENT, dispid, Name, arguments...)  one of Control's stock event signals
//     X(DIRECT, Name, Result, arguments...)   on the interface only: no DISPID, no late-bound
//                                             call; for callers in the same process
//
// Generated from the table:
//  - here: the DISPID constants (ORBELO_SURFACE_DISPID, ORBELO_SURFACE_EVENT_DISPID), the
//    pure virtual members of the early-bound interface (ORBELO_SURFACE_VIRTUAL, and
//    ORBELO_SURFACE_EVENT_VIRTUAL for an event interface), their overrides in the control's
//    class (ORBELO_SURFACE_OVERRIDE), and a description of every row
//    (ORBELO_SURFACE_DESCRIBE) that lets the compiler refuse a DISPID used twice;
//  - in DispatchRows.h: the control's dispatch rows (ORBELO_DISPATCH_ROW), each bound to the
//    control's member function of exactly the declared signature;
//  - in ControlCalls.h: the program's typed calls (ORBELO_CALLS_MEMBER), direct through the
//    interface when the control implements it, late-bound by DISPID otherwise.
// So a DISPID, a name or an argument type exists once; what is written by hand is the
// control's implementation of each member, and the compiler holds it to its row.

#include <cstddef>
#include <type_traits>

namespace orbelo::component {

// How an argument of type T is passed: numbers and Booleans by value, a reference as it is,
// any other value by const reference.
template <typename T>
using In = std::conditional_t<std::is_reference_v<T> || std::is_scalar_v<T>, T, const T&>;

enum class SurfaceKind { Property, Method, StockProperty, StockMethod, Event, StockEvent, Direct };

// One row of a surface table, as the compiler sees it.
struct SurfaceMember {
    SurfaceKind kind;
    int dispid; // 0 for a member of the direct path only
    const char* name;
    int arity;     // arguments of a method or an event, index arguments of a property
    bool readOnly; // a property without a put
};

constexpr bool isSurfaceEvent(SurfaceKind k) {
    return k == SurfaceKind::Event || k == SurfaceKind::StockEvent;
}

// True when no DISPID is used twice among the members, nor among the events.
template <std::size_t N> constexpr bool surfaceDispidsUnique(const SurfaceMember (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (rows[i].kind != SurfaceKind::Direct && rows[j].kind != SurfaceKind::Direct &&
                isSurfaceEvent(rows[i].kind) == isSurfaceEvent(rows[j].kind) &&
                rows[i].dispid == rows[j].dispid)
                return false;
    return true;
}

} // namespace orbelo::component

// clang-format off

// --- preprocessor helpers ---------------------------------------------------------------

#define ORBELO_PP_CAT(a, b) ORBELO_PP_CAT_I(a, b)
#define ORBELO_PP_CAT_I(a, b) a##b
// The number of arguments (0 to 8).
#define ORBELO_PP_COUNT(...) \
    ORBELO_PP_COUNT_I(__VA_OPT__(__VA_ARGS__, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ORBELO_PP_COUNT_I(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
// m(a) for each argument a, separated by commas.
#define ORBELO_PP_LIST(m, ...) \
    ORBELO_PP_CAT(ORBELO_PP_LIST_, ORBELO_PP_COUNT(__VA_ARGS__))(m __VA_OPT__(, __VA_ARGS__))
#define ORBELO_PP_LIST_0(m)
#define ORBELO_PP_LIST_1(m, a) m(a)
#define ORBELO_PP_LIST_2(m, a, ...) m(a), ORBELO_PP_LIST_1(m, __VA_ARGS__)
#define ORBELO_PP_LIST_3(m, a, ...) m(a), ORBELO_PP_LIST_2(m, __VA_ARGS__)
#define ORBELO_PP_LIST_4(m, a, ...) m(a), ORBELO_PP_LIST_3(m, __VA_ARGS__)
#define ORBELO_PP_LIST_5(m, a, ...) m(a), ORBELO_PP_LIST_4(m, __VA_ARGS__)
#define ORBELO_PP_LIST_6(m, a, ...) m(a), ORBELO_PP_LIST_5(m, __VA_ARGS__)
#define ORBELO_PP_LIST_7(m, a, ...) m(a), ORBELO_PP_LIST_6(m, __VA_ARGS__)
#define ORBELO_PP_LIST_8(m, a, ...) m(a), ORBELO_PP_LIST_7(m, __VA_ARGS__)

// --- one argument: (type, name) or (type, name, optional) --------------------------------

// "In<type> name", with "= {}" for an optional argument (a declaration).
#define ORBELO_SURFACE_ARG(a) ORBELO_SURFACE_ARG_I a
#define ORBELO_SURFACE_ARG_I(type, name, ...) \
    ::orbelo::component::In<type> name __VA_OPT__(= {})
// "In<type> name" (a definition, or a member pointer's parameter with the name dropped).
#define ORBELO_SURFACE_ARG_PLAIN(a) ORBELO_SURFACE_ARG_PLAIN_I a
#define ORBELO_SURFACE_ARG_PLAIN_I(type, name, ...) ::orbelo::component::In<type> name
#define ORBELO_SURFACE_ARG_TYPE(a) ORBELO_SURFACE_ARG_TYPE_I a
#define ORBELO_SURFACE_ARG_TYPE_I(type, name, ...) ::orbelo::component::In<type>
#define ORBELO_SURFACE_ARG_NAME(a) ORBELO_SURFACE_ARG_NAME_I a
#define ORBELO_SURFACE_ARG_NAME_I(type, name, ...) name

// --- the DISPID constants -----------------------------------------------------------------

// namespace dispid::tunestak { ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_DISPID) }
#define ORBELO_SURFACE_DISPID(kind, ...) ORBELO_SURFACE_DISPID_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_DISPID_CONSTANT(dispid, name, ...) inline constexpr int name = dispid;
#define ORBELO_SURFACE_DISPID_PROPERTY ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_DISPID_PROPERTY_GET ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_DISPID_METHOD ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_DISPID_STOCK_PROPERTY ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_DISPID_STOCK_METHOD ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_DISPID_EVENT(...)
#define ORBELO_SURFACE_DISPID_STOCK_EVENT(...)
#define ORBELO_SURFACE_DISPID_DIRECT(...)

#define ORBELO_SURFACE_EVENT_DISPID(kind, ...) ORBELO_SURFACE_EVENT_DISPID_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_EVENT_DISPID_PROPERTY(...)
#define ORBELO_SURFACE_EVENT_DISPID_PROPERTY_GET(...)
#define ORBELO_SURFACE_EVENT_DISPID_METHOD(...)
#define ORBELO_SURFACE_EVENT_DISPID_STOCK_PROPERTY(...)
#define ORBELO_SURFACE_EVENT_DISPID_STOCK_METHOD(...)
#define ORBELO_SURFACE_EVENT_DISPID_EVENT ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_EVENT_DISPID_STOCK_EVENT ORBELO_SURFACE_DISPID_CONSTANT
#define ORBELO_SURFACE_EVENT_DISPID_DIRECT(...)

// --- the early-bound interface ------------------------------------------------------------

// class DTunestak { public: ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_VIRTUAL) };
#define ORBELO_SURFACE_VIRTUAL(kind, ...) ORBELO_SURFACE_VIRTUAL_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_VIRTUAL_PROPERTY(dispid, name, type, ...)                              \
    ORBELO_SURFACE_VIRTUAL_PROPERTY_GET(dispid, name, type __VA_OPT__(, __VA_ARGS__))          \
    virtual void Set##name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__) __VA_OPT__(,) \
                           ::orbelo::component::In<type> value) = 0;
#define ORBELO_SURFACE_VIRTUAL_PROPERTY_GET(dispid, name, type, ...) \
    virtual type name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__)) const = 0;
#define ORBELO_SURFACE_VIRTUAL_METHOD(dispid, name, result, ...) \
    virtual result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) = 0;
#define ORBELO_SURFACE_VIRTUAL_STOCK_PROPERTY(...)
#define ORBELO_SURFACE_VIRTUAL_STOCK_METHOD(dispid, name, result) virtual result name() = 0;
#define ORBELO_SURFACE_VIRTUAL_EVENT(...)
#define ORBELO_SURFACE_VIRTUAL_STOCK_EVENT(...)
#define ORBELO_SURFACE_VIRTUAL_DIRECT(name, result, ...) \
    virtual result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) = 0;

// The same members declared as overrides, in the class of the control that implements them:
// class CTunestakCtrl : ..., public DTunestak { ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_OVERRIDE) };
#define ORBELO_SURFACE_OVERRIDE(kind, ...) ORBELO_SURFACE_OVERRIDE_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_OVERRIDE_PROPERTY(dispid, name, type, ...)                              \
    ORBELO_SURFACE_OVERRIDE_PROPERTY_GET(dispid, name, type __VA_OPT__(, __VA_ARGS__))          \
    void Set##name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__) __VA_OPT__(,)          \
                   ::orbelo::component::In<type> value) override;
#define ORBELO_SURFACE_OVERRIDE_PROPERTY_GET(dispid, name, type, ...) \
    type name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__)) const override;
#define ORBELO_SURFACE_OVERRIDE_METHOD(dispid, name, result, ...) \
    result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) override;
#define ORBELO_SURFACE_OVERRIDE_STOCK_PROPERTY(...)
#define ORBELO_SURFACE_OVERRIDE_STOCK_METHOD(dispid, name, result) result name() override;
#define ORBELO_SURFACE_OVERRIDE_EVENT(...)
#define ORBELO_SURFACE_OVERRIDE_STOCK_EVENT(...)
#define ORBELO_SURFACE_OVERRIDE_DIRECT(name, result, ...) \
    result name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG, __VA_ARGS__)) override;

// What a container implements to receive the events:
// class DRowluxEvents { public: ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_EVENT_VIRTUAL) };
#define ORBELO_SURFACE_EVENT_VIRTUAL(kind, ...) ORBELO_SURFACE_EVENT_VIRTUAL_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_EVENT_VIRTUAL_PROPERTY(...)
#define ORBELO_SURFACE_EVENT_VIRTUAL_PROPERTY_GET(...)
#define ORBELO_SURFACE_EVENT_VIRTUAL_METHOD(...)
#define ORBELO_SURFACE_EVENT_VIRTUAL_STOCK_PROPERTY(...)
#define ORBELO_SURFACE_EVENT_VIRTUAL_STOCK_METHOD(...)
#define ORBELO_SURFACE_EVENT_VIRTUAL_EVENT(dispid, name, ...) \
    virtual void name(ORBELO_PP_LIST(ORBELO_SURFACE_ARG_PLAIN, __VA_ARGS__)) = 0;
#define ORBELO_SURFACE_EVENT_VIRTUAL_STOCK_EVENT ORBELO_SURFACE_EVENT_VIRTUAL_EVENT
#define ORBELO_SURFACE_EVENT_VIRTUAL_DIRECT(...)

// --- the description of the rows ----------------------------------------------------------

// inline constexpr SurfaceMember kRows[] = {ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_DESCRIBE)};
#define ORBELO_SURFACE_DESCRIBE(kind, ...) ORBELO_SURFACE_DESCRIBE_##kind(__VA_ARGS__)
#define ORBELO_SURFACE_DESCRIBE_ROW(kind, dispid, name, readOnly, ...)                        \
    ::orbelo::component::SurfaceMember{::orbelo::component::SurfaceKind::kind, dispid, #name, \
                                       ORBELO_PP_COUNT(__VA_ARGS__), readOnly},
#define ORBELO_SURFACE_DESCRIBE_PROPERTY(dispid, name, type, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(Property, dispid, name, false __VA_OPT__(, __VA_ARGS__))
#define ORBELO_SURFACE_DESCRIBE_PROPERTY_GET(dispid, name, type, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(Property, dispid, name, true __VA_OPT__(, __VA_ARGS__))
#define ORBELO_SURFACE_DESCRIBE_METHOD(dispid, name, result, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(Method, dispid, name, false __VA_OPT__(, __VA_ARGS__))
#define ORBELO_SURFACE_DESCRIBE_STOCK_PROPERTY(dispid, name, type) \
    ORBELO_SURFACE_DESCRIBE_ROW(StockProperty, dispid, name, false)
#define ORBELO_SURFACE_DESCRIBE_STOCK_METHOD(dispid, name, result) \
    ORBELO_SURFACE_DESCRIBE_ROW(StockMethod, dispid, name, false)
#define ORBELO_SURFACE_DESCRIBE_EVENT(dispid, name, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(Event, dispid, name, false __VA_OPT__(, __VA_ARGS__))
#define ORBELO_SURFACE_DESCRIBE_STOCK_EVENT(dispid, name, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(StockEvent, dispid, name, false __VA_OPT__(, __VA_ARGS__))
#define ORBELO_SURFACE_DESCRIBE_DIRECT(name, result, ...) \
    ORBELO_SURFACE_DESCRIBE_ROW(Direct, 0, name, false __VA_OPT__(, __VA_ARGS__))

// clang-format on
