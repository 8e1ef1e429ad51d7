#pragma once
// Files handed to the program by the desktop (the command line of "Open with", or a player
// control's OpenUri): Standard MIDI files, known by their first bytes whatever their names,
// become a new, unnamed play list that plays at once; a data file is read as the File menu
// reads it, and is not played.

#include <QString>
#include <QStringList>

namespace orbelo::app {

class Program;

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

// Start-up with the files of the command line (as given, relative to the current folder).
// When the first is a MIDI file, the program starts empty and then plays a new list of every
// MIDI file among them; otherwise it starts as usual with `dataFile` (the first file, as the
// usual start-up takes it) and the others are left alone.
void StartUpWithFiles(Program& program, const QString& dataFile, const QStringList& files);

// Files handed to the running program (absolute paths), as its command line would be taken:
// when the first is a MIDI file, PlayNewList with every MIDI file among them; otherwise the
// first is read as the File menu's Open reads it (after a stop), the changed list's question
// first. Nothing for no files.
void OpenFiles(Program& program, const QStringList& paths);

// Replaces the play table with a new, unnamed list of `midiFiles` and plays its first entry.
// A changed table is saved first, as New does; when that save is cancelled nothing changes
// and the result is false. Files whose path the table cannot hold are left out.
bool PlayNewList(Program& program, const QStringList& midiFiles);

} // namespace orbelo::app
