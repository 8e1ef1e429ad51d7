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

FileKind KindOfFile(const QString& path) {
    // A regular file only: a FIFO or a device named like a MIDI file is never waited on.
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return FileKind::Unreadable;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileKind::Unreadable;
    }
    const QByteArray head = f.read(12);
    if (head.startsWith("MThd"))
        return FileKind::MidiFile;
    if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "RMID")
        return FileKind::MidiFile;
    return FileKind::Other;
}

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
    jukebox.FileLoadFunc(name);
}

} // namespace orbelo::app
