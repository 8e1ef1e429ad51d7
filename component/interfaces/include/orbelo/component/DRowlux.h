#pragma once
// The extended list control's dispatch interface _DRowlux and event interface
// _DRowluxEvents, for callers that bind early. A control created by the factory from
// "ROWLUX.RowluxCtrl.1" implements DRowlux:
//
//     auto* list = qobject_cast<orbelo::component::DRowlux*>(control);
//
// Its events are the control's signals of the same names and arguments (see
// DRowluxEvents); connect to them with QObject::connect, or take them all by DISPID with
// orbelo::component::connectEvents. Optional arguments are QVariants: leave them out with
// an invalid QVariant or orbelo::component::omitted().

#include <QFont>
#include <QString>
#include <QVariant>
#include <QtPlugin>

namespace orbelo::component {

class DRowlux {
public:
    virtual ~DRowlux() = default;

    // List properties, DISPIDs 1 to 9.
    virtual qint16 SortMode() const = 0;
    virtual void SetSortMode(qint16 v) = 0;
    virtual qint32 ListCount() const = 0; // read-only
    virtual qint32 ListIndex() const = 0;
    virtual void SetListIndex(qint32 v) = 0;
    virtual qint16 MultiSelect() const = 0;
    virtual void SetMultiSelect(qint16 v) = 0;
    virtual qint32 SelCount() const = 0; // read-only
    virtual bool Sorted() const = 0;
    virtual void SetSorted(bool v) = 0;
    virtual qint32 TopIndex() const = 0;
    virtual void SetTopIndex(qint32 v) = 0;
    virtual bool ListItemMove() const = 0;
    virtual void SetListItemMove(bool v) = 0;
    virtual bool IntegralHeight() const = 0;
    virtual void SetIntegralHeight(bool v) = 0;

    // Items, DISPIDs 10 to 14.
    virtual qint16 AddItem(const QString& item, const QVariant& ftype = {},
                           const QVariant& color = {}) = 0;
    virtual void RemoveItem(qint16 index) = 0;
    virtual void Clear() = 0;
    virtual qint16 InsertItem(qint16 index, const QString& item, const QVariant& ftype = {},
                              const QVariant& color = {}) = 0;
    virtual void AddItem1(const QVariant& p1, QVariant& pp1) = 0;

    // Indexed properties, DISPIDs 15 to 19.
    virtual QString List(qint16 index) const = 0;
    virtual void SetList(qint16 index, const QString& text) = 0;
    virtual bool Selected(qint16 index) const = 0;
    virtual void SetSelected(qint16 index, bool v) = 0;
    virtual qint16 ItemFont(qint16 index) const = 0;
    virtual void SetItemFont(qint16 index, qint16 v) = 0;
    virtual qint16 ItemColor(qint16 index) const = 0;
    virtual void SetItemColor(qint16 index, qint16 v) = 0;
    virtual qint32 ItemData(qint16 index) const = 0;
    virtual void SetItemData(qint16 index, qint32 v) = 0;

    // Stock methods (the stock properties Font, BackColor, ForeColor, Appearance and
    // Enabled are those of orbelo::component::Control).
    virtual void Refresh() = 0;
    virtual void AboutBox() = 0;
};

// What a container implements to receive the events; the control's signals carry the same
// names and arguments (DISPIDs in brackets).
class DRowluxEvents {
public:
    virtual ~DRowluxEvents() = default;
    virtual void MoveListStart(qint32 ncnt, qint32 mcnt, qint32 mpos) = 0;       // [1]
    virtual void MoveListAppend(qint32 appnum) = 0;                              // [2]
    virtual void MoveListInsert(qint32 ipos, qint32 insnum) = 0;                 // [3]
    virtual void MoveListRemove(qint32 index) = 0;                               // [4]
    virtual void Click() = 0;                                                    // [-600]
    virtual void DblClick() = 0;                                                 // [-601]
    virtual void MouseDown(qint16 Button, qint16 Shift, qint32 x, qint32 y) = 0; // [-605]
    virtual void MouseUp(qint16 Button, qint16 Shift, qint32 x, qint32 y) = 0;   // [-607]
    virtual void MouseMove(qint16 Button, qint16 Shift, qint32 x, qint32 y) = 0; // [-606]
    virtual void KeyPress(qint16& KeyAscii) = 0;                                 // [-603]
    virtual void KeyUp(qint16& KeyCode, qint16 Shift) = 0;                       // [-604]
    virtual void KeyDown(qint16& KeyCode, qint16 Shift) = 0;                     // [-602]
};

// The DISPIDs of _DRowlux and _DRowluxEvents, for late-bound calls and event handlers:
// Invoke(*list, dispid::rowlux::AddItem, ...), `if (id == dispid::rowlux_events::DblClick)`.
namespace dispid::rowlux {
inline constexpr int SortMode = 1;
inline constexpr int ListCount = 2;
inline constexpr int ListIndex = 3;
inline constexpr int MultiSelect = 4;
inline constexpr int SelCount = 5;
inline constexpr int Sorted = 6;
inline constexpr int TopIndex = 7;
inline constexpr int ListItemMove = 8;
inline constexpr int IntegralHeight = 9;
inline constexpr int AddItem = 10;
inline constexpr int RemoveItem = 11;
inline constexpr int Clear = 12;
inline constexpr int InsertItem = 13;
inline constexpr int AddItem1 = 14;
inline constexpr int List = 15;
inline constexpr int Selected = 16;
inline constexpr int ItemFont = 17;
inline constexpr int ItemColor = 18;
inline constexpr int ItemData = 19;
// Stock properties and methods.
inline constexpr int BackColor = -501;
inline constexpr int Font = -512;
inline constexpr int ForeColor = -513;
inline constexpr int Enabled = -514;
inline constexpr int Appearance = -520;
inline constexpr int Refresh = -550;
inline constexpr int AboutBox = -552;
} // namespace dispid::rowlux

namespace dispid::rowlux_events {
inline constexpr int MoveListStart = 1;
inline constexpr int MoveListAppend = 2;
inline constexpr int MoveListInsert = 3;
inline constexpr int MoveListRemove = 4;
// Stock events.
inline constexpr int Click = -600;
inline constexpr int DblClick = -601;
inline constexpr int KeyDown = -602;
inline constexpr int KeyPress = -603;
inline constexpr int KeyUp = -604;
inline constexpr int MouseDown = -605;
inline constexpr int MouseMove = -606;
inline constexpr int MouseUp = -607;
} // namespace dispid::rowlux_events

} // namespace orbelo::component

#define ORBELO_DROWLUX_IID "{A4C7E191-6F2B-4E8D-B513-7E0D3C9F5A21}"
Q_DECLARE_INTERFACE(orbelo::component::DRowlux, ORBELO_DROWLUX_IID)
