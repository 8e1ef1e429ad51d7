#include "desktop/MidiArguments.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "state/Logging.h"
#include "state/Program.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include "orbelo/base/RegularFile.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace orbelo::app {

namespace {

// The play table keeps at most this many bytes of a path; a longer one would be cut into the
// name of another file.
constexpr qsizetype kMaxPathBytes = 255;

QString absoluteName(const QString& given) {
    const QString name = Program::CommandLineFile(given);
    return name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
}

// The MIDI files among `paths`; the others are reported and left out.
QStringList midiFilesAmong(const QStringList& paths) {
    QStringList midiFiles;
    for (const QString& path : paths) {
        if (KindOfFile(path) == FileKind::MidiFile)
            midiFiles.append(path);
        else
            qCWarning(lcApp) << "not a Standard MIDI file, left out of the list:" << path;
    }
    return midiFiles;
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

QStringList AbsoluteFileArguments(const QStringList& files) {
    QStringList paths;
    for (const QString& given : files)
        paths.append(absoluteName(given));
    return paths;
}

void StartUpWithFiles(Program& program, const QString& dataFile, const QStringList& files) {
    if (files.isEmpty() || KindOfFile(absoluteName(files.constFirst())) != FileKind::MidiFile) {
        program.StartUp(dataFile);
        return;
    }
    program.StartUp(QString());
    PlayNewList(program, midiFilesAmong(AbsoluteFileArguments(files)));
}

void OpenFiles(Program& program, const QStringList& paths) {
    if (paths.isEmpty())
        return;
    if (KindOfFile(paths.constFirst()) == FileKind::MidiFile) {
        PlayNewList(program, midiFilesAmong(paths));
        return;
    }
    // A data file, as the File menu opens it (after a stop: the menu is off while a piece
    // plays or is paused).
    OBMain& window = program.obMain();
    window.MMControl1->click(TransportBar::Stop);
    QString name = paths.constFirst();
    window.FileLoadFunc(name);
}

bool PlayNewList(Program& program, const QStringList& midiFiles) {
    OBMain& window = program.obMain();
    TransportBar& bar = *window.MMControl1;
    // A piece that plays or is paused stops first: the table is not changed under it.
    if (bar.buttonEnabled(TransportBar::Stop))
        bar.click(TransportBar::Stop);
    // A changed table is saved first, as New does; a cancelled save keeps it.
    if (program.DataChanged == 1) {
        window.FileSaveFunc(false);
        if (program.DataChanged == 1)
            return false;
    }
    TunestakCalls& stak = program.Stak();
    FileApp& editor = program.fileApp();
    program.DataTitle.clear();
    program.DataPath.clear();
    program.DataStamp = {};
    editor.SelListClear();
    program.LastResult = stak.DeleteAll();
    program.EntryCount = 0;
    for (const QString& path : midiFiles) {
        if (path.toUtf8().size() > kMaxPathBytes) {
            qCWarning(lcApp) << "path too long for the play list, left out:" << path;
            continue;
        }
        program.LastResult = stak.AddFile(path, 0, 0, 0);
        if (program.LastResult != 0) {
            program.ShowTableError(program.LastResult);
            continue;
        }
        editor.SelListAddItem(QFileInfo(path).fileName(), 0, 0);
        program.EntryCount += 1;
    }
    // A new list with entries and no name: saved (with a question for its name) at exit.
    program.TableEdited = -1;
    program.MarkChanged();
    program.UpdateCaption();
    window.FileEdit->setEnabled(true);
    if (program.EntryCount == 0)
        return true;
    // The play order of the new entries, in the modes the menus show; its first entry.
    program.ApplyPlayMode();
    program.LastResult = stak.ResetPlayMode();
    if (program.LastResult != 0)
        program.ShowTableError(program.LastResult);
    if (window.LoadNextSong(1) == 1 && bar.buttonEnabled(TransportBar::Play))
        bar.click(TransportBar::Play);
    return true;
}

} // namespace orbelo::app
