#include "desktop/MidiArguments.h"

#include "jukebox/Jukebox.h"
#include "toolkit/Logging.h"

#include "orbelo/base/RegularFile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace orbelo::app {

namespace {

QString absoluteName(const QString& given) {
    const QString name = Jukebox::CommandLineFile(given);
    return name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
}

} // namespace

QStringList MidiFilesAmong(const QStringList& paths) {
    QStringList midiFiles;
    for (const QString& path : paths) {
        if (KindOfFile(path) == FileKind::MidiFile)
            midiFiles.append(path);
        else
            qCWarning(lcApp) << "not a Standard MIDI file, left out of the list:" << path;
    }
    return midiFiles;
}

QStringList AbsoluteFileArguments(const QStringList& files) {
    QStringList paths;
    for (const QString& given : files)
        paths.append(absoluteName(given));
    return paths;
}

void OpenFiles(Jukebox& jukebox, const QStringList& paths) {
    if (paths.isEmpty())
        return;
    if (KindOfFile(paths.constFirst()) == FileKind::MidiFile) {
        jukebox.playNewList(MidiFilesAmong(paths));
        return;
    }
    // A data file, as the File menu opens it (after a stop: the menu is off while a piece
    // plays or is paused).
    if (jukebox.enabledControls().buttons[6])
        jukebox.stop();
    QString name = paths.constFirst();
    if (KindOfDrop(name) == DropKind::M3uList) {
        jukebox.openM3u(name); // another player's list: a new list
        return;
    }
    jukebox.FileLoadFunc(name);
}

} // namespace orbelo::app
