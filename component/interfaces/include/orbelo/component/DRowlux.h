#pragma once
// The extended list control's dispatch interface _DRowlux and event interface
// _DRowluxEvents. A control created by the factory from "ROWLUX.RowluxCtrl.1" implements
// DRowlux, for callers that bind early:
//
//     auto* list = qobject_cast<orbelo::component::DRowlux*>(control);
//
// and answers the same members by DISPID for late-bound callers. Its events are the
// control's signals of the same names and arguments (see DRowluxEvents); connect to them with
// QObject::connect, or take them all by DISPID with orbelo::component::connectEvents.
// Optional arguments are QVariants: leave them out with an invalid QVariant or
// orbelo::component::omitted(). The members are declared once, in the table below (see
// Surface.h); the interfaces, the DISPIDs, the control's dispatch rows and the program's
// typed calls are made from it.

#include "orbelo/component/Surface.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtPlugin>

// clang-format off
#define ORBELO_ROWLUX_SURFACE(X)                                                           \
    /* The list's properties. */                                                           \
    X(PROPERTY, 1, SortMode, qint16)                                                       \
    X(PROPERTY_GET, 2, ListCount, qint32)                                                  \
    X(PROPERTY, 3, ListIndex, qint32)                                                      \
    X(PROPERTY, 4, MultiSelect, qint16)                                                    \
    X(PROPERTY_GET, 5, SelCount, qint32)                                                   \
    X(PROPERTY, 6, Sorted, bool)                                                           \
    X(PROPERTY, 7, TopIndex, qint32)                                                       \
    X(PROPERTY, 8, ListItemMove, bool)                                                     \
    X(PROPERTY, 9, IntegralHeight, bool)                                                   \
    /* Items. */                                                                           \
    X(METHOD, 10, AddItem, qint16, (QString, item), (QVariant, ftype, optional),           \
      (QVariant, color, optional))                                                         \
    X(METHOD, 11, RemoveItem, void, (qint16, index))                                       \
    X(METHOD, 12, Clear, void)                                                             \
    X(METHOD, 13, InsertItem, qint16, (qint16, index), (QString, item),                    \
      (QVariant, ftype, optional), (QVariant, color, optional))                            \
    X(METHOD, 14, AddItem1, void, (QVariant, p1), (QVariant&, pp1))                        \
    /* Indexed properties. */                                                              \
    X(PROPERTY, 15, List, QString, (qint16, index))                                        \
    X(PROPERTY, 16, Selected, bool, (qint16, index))                                       \
    X(PROPERTY, 17, ItemFont, qint16, (qint16, index))                                     \
    X(PROPERTY, 18, ItemColor, qint16, (qint16, index))                                    \
    X(PROPERTY, 19, ItemData, qint32, (qint16, index))                                     \
    /* Events: a drag of items moves them by these steps. */                               \
    X(EVENT, 1, MoveListStart, (qint32, ncnt), (qint32, mcnt), (qint32, mpos))             \
    X(EVENT, 2, MoveListAppend, (qint32, appnum))                                          \
    X(EVENT, 3, MoveListInsert, (qint32, ipos), (qint32, insnum))                          \
    X(EVENT, 4, MoveListRemove, (qint32, index))                                           \
    /* The stock properties (those of orbelo::component::Control; colours are container   \
       colours, 0x00bbggrr or 0x800000nn for a system colour) and methods. */             \
    X(STOCK_PROPERTY, -512, Font, QFont)                                                   \
    X(STOCK_PROPERTY, -501, BackColor, qint32)                                             \
    X(STOCK_PROPERTY, -513, ForeColor, qint32)                                             \
    X(STOCK_PROPERTY, -520, Appearance, qint16)                                            \
    X(STOCK_PROPERTY, -514, Enabled, bool)                                                 \
    X(STOCK_METHOD, -550, Refresh, void)                                                   \
    X(STOCK_METHOD, -552, AboutBox, void)                                                  \
    /* The stock events. */                                                                \
    X(STOCK_EVENT, -600, Click)                                                            \
    X(STOCK_EVENT, -601, DblClick)                                                         \
    X(STOCK_EVENT, -605, MouseDown, (qint16, Button), (qint16, Shift), (qint32, x), (qint32, y)) \
    X(STOCK_EVENT, -607, MouseUp, (qint16, Button), (qint16, Shift), (qint32, x), (qint32, y))   \
    X(STOCK_EVENT, -606, MouseMove, (qint16, Button), (qint16, Shift), (qint32, x), (qint32, y)) \
    X(STOCK_EVENT, -603, KeyPress, (qint16&, KeyAscii))                                    \
    X(STOCK_EVENT, -604, KeyUp, (qint16&, KeyCode), (qint16, Shift))                       \
    X(STOCK_EVENT, -602, KeyDown, (qint16&, KeyCode), (qint16, Shift))                     \
    /* Members for callers in the same process only (no DISPID): X(DIRECT, Name, Result,   \
       arguments...). The program's typed calls take them through the interface, or       \
       through a fallback of late-bound calls they define (NameLateBound). */             \
    /* AddItem of each item in order, in one call, the list filled once; stops at the      \
       first item the list refuses. The number of items added. */                         \
    X(DIRECT, AddItems, qint32, (::orbelo::component::RowluxItems, items))              \
    /* List(k) = texts[k] for each item k of the list, in one call, the list relaid once;  \
       texts beyond the list's items are left out. */                                     \
    X(DIRECT, SetLists, void, (QList<QString>, texts))                                   \
    /* AddItems of the items whose texts, font types and colours are given in lists of     \
       their own, as many of each (else nothing is added): the list keeps the texts as     \
       given, without a copy. The number of items added. */                                \
    X(DIRECT, AddItemLists, qint32, (QList<QString>, texts), (QList<qint16>, fontTypes),   \
      (QList<qint16>, colours))
// clang-format on

namespace orbelo::component {

// An item as AddItem takes it: its text, font type (bit 1 bold, bit 2 italic) and colour
// number.
struct RowluxItem {
    QString text;
    qint16 fontType = 0;
    qint16 colour = 0;
};
using RowluxItems = QList<RowluxItem>;

class DRowlux {
public:
    virtual ~DRowlux() = default;
    ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_VIRTUAL)
};

// What a container implements to receive the events; the control's signals carry the same
// names and arguments.
class DRowluxEvents {
public:
    virtual ~DRowluxEvents() = default;
    ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_EVENT_VIRTUAL)
};

// The DISPIDs of _DRowlux and _DRowluxEvents, for late-bound calls and event handlers:
// Invoke(*list, dispid::rowlux::AddItem, ...), `if (id == dispid::rowlux_events::DblClick)`.
namespace dispid::rowlux {
ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_DISPID)
} // namespace dispid::rowlux

namespace dispid::rowlux_events {
ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_EVENT_DISPID)
} // namespace dispid::rowlux_events

// Every row of the table, as declared.
inline constexpr SurfaceMember kRowluxSurface[] = {ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_DESCRIBE)};
static_assert(surfaceDispidsUnique(kRowluxSurface), "a DISPID of _DRowlux is used twice");

} // namespace orbelo::component

#define ORBELO_DROWLUX_IID "{A4C7E191-6F2B-4E8D-B513-7E0D3C9F5A21}"
Q_DECLARE_INTERFACE(orbelo::component::DRowlux, ORBELO_DROWLUX_IID)
