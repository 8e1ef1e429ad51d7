#pragma once
// The play table control's dispatch interface _DTunestak, for callers that bind early.
// A control created by the factory from "TUNESTAK.TunestakCtrl.1" implements it:
//
//     auto* stak = qobject_cast<orbelo::component::DTunestak*>(control);
//
// Strings are Unicode; every method returns a 16-bit result code unless noted
// (0 success, negative failure). Late-bound callers use the same members by DISPID.

#include <QString>
#include <QtPlugin>

namespace orbelo::component {

class DTunestak {
public:
    virtual ~DTunestak() = default;

    // Current-entry properties, DISPIDs 1 to 8.
    virtual QString FileBase() const = 0;
    virtual void SetFileBase(const QString& v) = 0;
    virtual QString FilePath() const = 0;
    virtual void SetFilePath(const QString& v) = 0;
    virtual qint32 FileFlag() const = 0;
    virtual void SetFileFlag(qint32 v) = 0;
    virtual qint16 FileGroup() const = 0;
    virtual void SetFileGroup(qint16 v) = 0; // also the play group
    virtual qint16 FilePriority() const = 0;
    virtual void SetFilePriority(qint16 v) = 0; // also the priority limit
    virtual qint16 FileIndex() const = 0;
    virtual void SetFileIndex(qint16 v) = 0;
    virtual QString FileTitle() const = 0;
    virtual void SetFileTitle(const QString& v) = 0;
    virtual qint16 FileMode() const = 0;
    virtual void SetFileMode(qint16 v) = 0;

    // Play table, DISPIDs 9 to 19, 26, 27.
    virtual qint16 AddFile(const QString& file, qint32 flag, qint16 pri, qint16 grp) = 0;
    virtual qint16 Insert(qint16 index) = 0;
    virtual qint16 Delete(qint16 idx) = 0;
    virtual qint16 Cut(qint16 idx) = 0;
    virtual qint16 CutFlush(qint16 idx) = 0;
    virtual qint16 GetPath(qint16 idx) = 0;
    virtual qint16 GetFile(qint16 idx) = 0;
    virtual qint16 GetInfo(qint16 idx) = 0;
    virtual qint16 SetInfo(qint16 idx, qint32 flag, qint16 pri, qint16 grp) = 0;
    virtual qint16 GetSize() = 0; // the number of entries
    virtual qint16 SetTitle(qint16 idx, const QString& title) = 0;
    virtual qint16 DeleteAll() = 0;
    virtual QString Path2Base(const QString& fullPath) = 0;

    // Play order, DISPIDs 20 to 23.
    virtual qint16 ResetPlayMode() = 0;
    virtual qint16 SetPlayMode(qint16 mode, qint16 pri, qint16 grp) = 0;
    virtual qint16 GetPlayIndex(qint16 next) = 0; // position, or -1, -10, -11
    virtual qint16 GetPlayFname(qint16 next) = 0;

    // Data file, DISPIDs 24 and 25.
    virtual qint16 Read(const QString& fname) = 0;
    virtual qint16 Write(const QString& fname) = 0;

    // DISPID -552: the modal about box; returns once it is closed.
    virtual void AboutBox() = 0;
};

// The event interface _DTunestakEvents has no members.

// The DISPIDs of _DTunestak, for late-bound calls: Invoke(*stak, dispid::tunestak::AddFile, ...).
namespace dispid::tunestak {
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
} // namespace dispid::tunestak

} // namespace orbelo::component

#define ORBELO_DTUNESTAK_IID "{6D2E4B81-31A7-4C5E-8F19-2B7D9E4A0C10}"
Q_DECLARE_INTERFACE(orbelo::component::DTunestak, ORBELO_DTUNESTAK_IID)
