/*
 * Declares the extended list's named DISPID constants for its methods, properties, stock members
 * and events, but only when ORBELO_HAVE_NAMED_DISPIDS is not defined.
 */
#pragma once
// The named DISPIDs of the extended list's dispatch and event interfaces. The interface
// header carries them; until it does, the same names are given here.

#include "orbelo/component/Control.h"
#include "orbelo/component/DRowlux.h"

#if !defined(ORBELO_HAVE_NAMED_DISPIDS)

namespace orbelo::component::dispid::rowlux {
// The control's own members are numbered 1 to 19 in this order. Each number must match the one the
// control's dispatch interface uses, or a late-bound Invoke reaches a different member.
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
// Stock members take the standard OLE Automation DISPIDs from the platform headers, not numbers of
// the control's own.
inline constexpr int Font = DISPID_FONT;
inline constexpr int BackColor = DISPID_BACKCOLOR;
inline constexpr int ForeColor = DISPID_FORECOLOR;
inline constexpr int Appearance = DISPID_APPEARANCE;
inline constexpr int Enabled = DISPID_ENABLED;
inline constexpr int Refresh = DISPID_REFRESH;
inline constexpr int AboutBox = DISPID_ABOUTBOX;
} // namespace orbelo::component::dispid::rowlux

namespace orbelo::component::dispid::rowlux_events {
// Events have a numbering of their own, so these values may repeat the method ids above without
// meaning the same member.
inline constexpr int MoveListStart = 1;
inline constexpr int MoveListAppend = 2;
inline constexpr int MoveListInsert = 3;
inline constexpr int MoveListRemove = 4;
// Click, key and mouse events use the stock event DISPIDs.
inline constexpr int Click = DISPID_CLICK;
inline constexpr int DblClick = DISPID_DBLCLICK;
inline constexpr int KeyDown = DISPID_KEYDOWN;
inline constexpr int KeyPress = DISPID_KEYPRESS;
inline constexpr int KeyUp = DISPID_KEYUP;
inline constexpr int MouseDown = DISPID_MOUSEDOWN;
inline constexpr int MouseMove = DISPID_MOUSEMOVE;
inline constexpr int MouseUp = DISPID_MOUSEUP;
} // namespace orbelo::component::dispid::rowlux_events
#endif
