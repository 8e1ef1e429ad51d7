#include "jukebox/FileKinds.h"

#include "orbelo/base/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace orbelo::app {

namespace {

// The first `n` bytes of a regular file; nothing when it cannot be opened.
std::optional<QByteArray> headOf(const QString& path, qint64 n) {
    // A regular file only: a FIFO or a device named like a MIDI file is never waited on.
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return std::nullopt;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return f.read(n);
}

bool isMidiHead(const QByteArray& head) {
    if (head.startsWith("MThd"))
        return true;
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "RMID";
}

// Names in the order a file manager shows them: letters without regard to case, a run of
// digits by its number ("a9" before "a10").
bool nameLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros the longer run is the larger number.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b; // the same but for case or zeros: one order all the same
}

// One walk through a folder and its subfolders.
struct FolderWalk {
    qsizetype limit;      // MIDI files wanted
    qsizetype lookAtMost; // entries of folders read, all folders together
    qsizetype lookedAt = 0;
    QStringList found;
};

void collectMidi(const QString& folder, FolderWalk& walk) {
    // Only as many entries are read as the walk may still look at: a flat folder of a
    // million files costs no more than the budget. Hidden files and folders (".cache",
    // ".git") are passed over as a file manager hides them, and spend nothing.
    struct Item {
        QString name;
        QString path;
        bool folder;
    };
    QList<Item> items;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (walk.lookedAt < walk.lookAtMost && it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        ++walk.lookedAt;
        // Linked folders are not followed (a link can lead back up).
        if (info.isDir() && info.isSymLink())
            continue;
        items.append({info.fileName(), info.absoluteFilePath(), info.isDir()});
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return nameLess(a.name, b.name); });
    for (const Item& item : items) {
        if (walk.found.size() >= walk.limit)
            return;
        if (item.folder)
            collectMidi(item.path, walk);
        else if (KindOfFile(item.path) == FileKind::MidiFile)
            walk.found.append(item.path);
    }
}

} // namespace

FileKind KindOfFile(const QString& path) {
    const std::optional<QByteArray> head = headOf(path, 12);
    if (!head)
        return FileKind::Unreadable;
    return isMidiHead(*head) ? FileKind::MidiFile : FileKind::Other;
}

bool IsM3uName(const QString& path) {
    return path.endsWith(u".m3u", Qt::CaseInsensitive) ||
           path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

DropKind KindOfDrop(const QString& path) {
    if (QFileInfo(path).isDir())
        return DropKind::Folder;
    const std::optional<QByteArray> head = headOf(path, 16);
    if (!head)
        return DropKind::Other;
    if (isMidiHead(*head))
        return DropKind::Midi;
    // The header every data file starts with, as the desktop's file types know it.
    static const QByteArray kDataHeader("ORBELO Binary\0\0\0", 16);
    if (*head == kDataHeader || path.endsWith(u".obx", Qt::CaseInsensitive))
        return DropKind::DataList;
    if (IsM3uName(path))
        return DropKind::M3uList;
    return DropKind::Other;
}

QStringList MidiFilesInFolder(const QString& folder, qsizetype limit, qsizetype lookAtMost) {
    FolderWalk walk{limit, lookAtMost, 0, {}};
    collectMidi(folder, walk);
    return walk.found;
}

} // namespace orbelo::app
