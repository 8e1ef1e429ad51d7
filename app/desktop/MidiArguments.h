#pragma once
// Files handed to the program by the desktop (the command line of "Open with", or a player
// control's OpenUri): Standard MIDI files, known by their first bytes whatever their names,
// become a new, unnamed play list that plays at once; a data file is read as the File menu
// reads it, and is not played.

#include <QString>
#include <QStringList>

namespace orbelo::app {

class Jukebox;

enum class FileKind {
    Unreadable, // missing, a folder, or no permission
    MidiFile,   // "MThd" at the start, or a RIFF file of form "RMID"
    Other,      // anything else (a data file, or a file the play table will refuse)
};

// What the file holds, by its first 12 bytes.
FileKind KindOfFile(const QString& path);

// The file arguments of a command line as absolute paths (the quote rule applied), as they
// are handed to a running program.
QStringList AbsoluteFileArguments(const QStringList& files);

// The MIDI files among `paths` (absolute), in order; the others are logged and left out.
QStringList MidiFilesAmong(const QStringList& paths);

// Files handed to the running program (absolute paths), as its command line would be taken:
// when the first is a MIDI file, a new list of every MIDI file among them that plays;
// otherwise the first is read as the File menu's Open reads it (after a stop), the changed
// list's question first. Nothing for no files.
void OpenFiles(Jukebox& jukebox, const QStringList& paths);

} // namespace orbelo::app
