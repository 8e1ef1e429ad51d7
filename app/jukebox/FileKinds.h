#pragma once
// What a file handed to the program holds, by its first bytes and, for the lists of other
// players, its name: Standard MIDI files whatever their names, the program's own play lists,
// M3U lists; and the MIDI files of a folder.

#include <QString>
#include <QStringList>

namespace orbelo::app {

enum class FileKind {
    Unreadable, // missing, a folder, or no permission
    MidiFile,   // "MThd" at the start, or a RIFF file of form "RMID"
    Other,      // anything else (a data file, or a file the play table will refuse)
};

// What the file holds, by its first 12 bytes.
FileKind KindOfFile(const QString& path);

// What a dropped or opened file is to the program.
enum class DropKind {
    Midi,     // a Standard MIDI file
    DataList, // the program's own play list: its 16-byte header, or a name ending in .obx
    M3uList,  // a list of another player: a name ending in .m3u or .m3u8
    Folder,
    Other, // none of these: not added
};
DropKind KindOfDrop(const QString& path);

// Whether `path` names an M3U list (.m3u, .m3u8, in any case).
bool IsM3uName(const QString& path);

// A folder dropped by mistake (the home folder, the root) is looked through this far and no
// further: the work runs on the user-interface thread.
inline constexpr qsizetype kMaxLookedAt = 100000;

// The MIDI files in `folder` and its subfolders, depth first, each folder's entries sorted by
// name as file managers sort (case aside, numbers by value); at most `limit` files. No more
// than `lookAtMost` entries of folders are read in all: a folder with more entries than are
// left gives those the system lists first, sorted. Hidden files and folders (names starting
// with ".") are passed over and not counted; linked folders are not followed (a link can
// lead back up).
QStringList MidiFilesInFolder(const QString& folder, qsizetype limit,
                              qsizetype lookAtMost = kMaxLookedAt);

} // namespace orbelo::app
