#pragma once
// The named DISPIDs of the play table's dispatch interface. The interface header carries
// them; until it does, the same names are given here.

#include "orbelo/component/DTunestak.h"

#if !defined(ORBELO_HAVE_NAMED_DISPIDS)
namespace orbelo::component::dispid::tunestak {
inline constexpr int FileBase = 1;
inline constexpr int FilePath = 2;
inline constexpr int FileFlag = 3;
inline constexpr int FileGroup = 4;
inline constexpr int FilePriority = 5;
inline constexpr int FileIndex = 6;
inline constexpr int FileTitle = 7;
inline constexpr int FileMode = 8;
inline constexpr int AddFile = 9;
inline constexpr int Insert = 10;
inline constexpr int Delete = 11;
inline constexpr int Cut = 12;
inline constexpr int CutFlush = 13;
inline constexpr int GetPath = 14;
inline constexpr int GetFile = 15;
inline constexpr int GetInfo = 16;
inline constexpr int SetInfo = 17;
inline constexpr int GetSize = 18;
inline constexpr int SetTitle = 19;
inline constexpr int ResetPlayMode = 20;
inline constexpr int SetPlayMode = 21;
inline constexpr int GetPlayIndex = 22;
inline constexpr int GetPlayFname = 23;
inline constexpr int Read = 24;
inline constexpr int Write = 25;
inline constexpr int DeleteAll = 26;
inline constexpr int Path2Base = 27;
inline constexpr int AboutBox = -552;
} // namespace orbelo::component::dispid::tunestak
#endif
