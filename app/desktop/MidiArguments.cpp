#include "desktop/MidiArguments.h"

#include "Program.h"
#include "jukebox/Jukebox.h"
#include "state/Logging.h"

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

void StartUpWithFiles(Program& program, const QString& dataFile, const QStringList& files) {
    if (files.isEmpty() || KindOfFile(absoluteName(files.constFirst())) != FileKind::MidiFile) {
        program.StartUp(dataFile);
        return;
    }
    QStringList midiFiles;
    for (const QString& given : files) {
        const QString path = absoluteName(given);
        if (KindOfFile(path) == FileKind::MidiFile)
            midiFiles.append(path);
        else
            qCWarning(lcApp) << "not a Standard MIDI file, left out of the list:" << given;
    }
    program.StartUp(QString());
    PlayNewList(program, midiFiles);
}

bool PlayNewList(Program& program, const QStringList& midiFiles) {
    return program.jukebox().playNewList(midiFiles);
}

} // namespace orbelo::app
