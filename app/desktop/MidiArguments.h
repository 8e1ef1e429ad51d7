#pragma once
// Files handed to the program by the desktop (the command line of "Open with", or a player
// control's OpenUri): Standard MIDI files, known by their first bytes whatever their names,
// become a new, unnamed play list that plays at once; a data file is read as the File menu
// reads it, and is not played; an M3U list of another player becomes a new list, not played.

#include "jukebox/FileKinds.h"

#include <QString>
#include <QStringList>

namespace orbelo::app {

class Jukebox;

// The file arguments of a command line as absolute paths (the quote rule applied), as they
// are handed to a running program.
QStringList AbsoluteFileArguments(const QStringList& files);

// The MIDI files among `paths` (absolute), in order; the others are logged and left out.
QStringList MidiFilesAmong(const QStringList& paths);

// Files handed to the running program (absolute paths), as its command line would be taken:
// when the first is a MIDI file, a new list of every MIDI file among them that plays;
// otherwise the first is read as the File menu's Open reads it (after a stop), the changed
// list's question first; an M3U list becomes a new list. Nothing for no files.
void OpenFiles(Jukebox& jukebox, const QStringList& paths);

} // namespace orbelo::app
