#pragma once
// The play table control's dispatch interface _DTunestak. A control created by the factory
// from "TUNESTAK.TunestakCtrl.1" implements DTunestak, for callers that bind early:
//
//     auto* stak = qobject_cast<orbelo::component::DTunestak*>(control);
//
// and answers the same members by DISPID for late-bound callers:
//
//     Invoke(*stak, dispid::tunestak::AddFile, kInvokeMethod, {path, 0, 0, 0});
//
// Strings are Unicode; every method returns a 16-bit result code unless noted (0 success,
// negative failure). The members are declared once, in the table below (see Surface.h);
// the interface, the DISPIDs, the control's dispatch rows and the program's typed calls are
// made from it. The event interface _DTunestakEvents has no members.

#include "orbelo/component/Surface.h"

#include <QList>
#include <QString>
#include <QtPlugin>

// clang-format off
#define ORBELO_TUNESTAK_SURFACE(X)                                                         \
    /* The current entry's properties: what GetPath, GetFile, GetInfo fetched. */          \
    X(PROPERTY, 1, FileBase, QString)                                                      \
    X(PROPERTY, 2, FilePath, QString)                                                      \
    X(PROPERTY, 3, FileFlag, qint32)                                                       \
    X(PROPERTY, 4, FileGroup, qint16)    /* its put sets the play group too */             \
    X(PROPERTY, 5, FilePriority, qint16) /* its put sets the priority limit too */         \
    X(PROPERTY, 6, FileIndex, qint16)                                                      \
    X(PROPERTY, 7, FileTitle, QString)                                                     \
    X(PROPERTY, 8, FileMode, qint16)                                                       \
    /* The play table. */                                                                  \
    X(METHOD, 9, AddFile, qint16, (QString, file), (qint32, flag), (qint16, pri), (qint16, grp)) \
    X(METHOD, 10, Insert, qint16, (qint16, index))                                         \
    X(METHOD, 11, Delete, qint16, (qint16, idx))                                           \
    X(METHOD, 12, Cut, qint16, (qint16, idx))                                              \
    X(METHOD, 13, CutFlush, qint16, (qint16, idx))                                         \
    X(METHOD, 14, GetPath, qint16, (qint16, idx))                                          \
    X(METHOD, 15, GetFile, qint16, (qint16, idx))                                          \
    X(METHOD, 16, GetInfo, qint16, (qint16, idx))                                          \
    X(METHOD, 17, SetInfo, qint16, (qint16, idx), (qint32, flag), (qint16, pri), (qint16, grp)) \
    X(METHOD, 18, GetSize, qint16) /* the number of entries */                             \
    X(METHOD, 19, SetTitle, qint16, (qint16, idx), (QString, title))                       \
    /* The play order. */                                                                  \
    X(METHOD, 20, ResetPlayMode, qint16)                                                   \
    X(METHOD, 21, SetPlayMode, qint16, (qint16, mode), (qint16, pri), (qint16, grp))       \
    X(METHOD, 22, GetPlayIndex, qint16, (qint16, next)) /* a position, or -1, -10, -11 */  \
    X(METHOD, 23, GetPlayFname, qint16, (qint16, next))                                    \
    /* The data file. */                                                                   \
    X(METHOD, 24, Read, qint16, (QString, fname))                                          \
    X(METHOD, 25, Write, qint16, (QString, fname))                                         \
    X(METHOD, 26, DeleteAll, qint16)                                                       \
    X(METHOD, 27, Path2Base, QString, (QString, fullPath)) /* the file name of a path */   \
    /* The modal about box; returns once it is closed. */                                  \
    X(METHOD, -552, AboutBox, void)                                                        \
    /* Members for callers in the same process only (no DISPID): X(DIRECT, Name, Result,   \
       arguments...). The program's typed calls take them through the interface, or       \
       through a fallback of late-bound calls they define (NameLateBound). */             \
    X(DIRECT, SetPath, qint16, (qint16, idx), (QString, file))                             \
    /* Every entry as GetInfo(i) then GetFile(i) show it, in one call; the current entry   \
       stays as it was. */                                                                 \
    X(DIRECT, EntryList, ::orbelo::component::TunestakEntries)                             \
    /* Read, except that a file that cannot be read whole leaves the table, the play       \
       order and the current entry exactly as they were; `taken` tells whether the table   \
       was touched (a failure while taking a whole file, such as no memory, leaves it as a \
       failed Read does); `stamp` gets what a successful read took. */                     \
    X(DIRECT, ReadWhole, qint16, (QString, fname), (bool&, taken),                         \
      (::orbelo::component::TunestakFileStamp&, stamp))
// clang-format on

namespace orbelo::component {

// One entry of the table as the current-entry properties show it after GetInfo(i) and
// GetFile(i).
struct TunestakEntry {
    qint16 result = 0;   // GetFile's result code; on a failure the fields after it are empty
    QString base;        // FileBase: the file name without its folder
    bool titled = false; // FileTitle is not empty
    qint32 flag = 0;
    qint16 priority = 0;
    qint16 group = 0;
    bool operator==(const TunestakEntry&) const = default;
};
using TunestakEntries = QList<TunestakEntry>;

// The file a read took: its size, modification time (ns) and identity as it was opened, and
// a hash of the contents the read took (the same bytes hash alike in every read).
struct TunestakFileStamp {
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 hash = 0;
};

class DTunestak {
public:
    virtual ~DTunestak() = default;
    ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_VIRTUAL)
};

// The DISPIDs of _DTunestak, for late-bound calls: Invoke(*stak, dispid::tunestak::AddFile, ...).
namespace dispid::tunestak {
ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_DISPID)
} // namespace dispid::tunestak

// Every row of the table, as declared.
inline constexpr SurfaceMember kTunestakSurface[] = {
    ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_DESCRIBE)};
static_assert(surfaceDispidsUnique(kTunestakSurface), "a DISPID of _DTunestak is used twice");

} // namespace orbelo::component

#define ORBELO_DTUNESTAK_IID "{6D2E4B81-31A7-4C5E-8F19-2B7D9E4A0C10}"
Q_DECLARE_INTERFACE(orbelo::component::DTunestak, ORBELO_DTUNESTAK_IID)
