#include "jukebox/FileKinds.h"

#include "orbelo/base/RegularFile.h"

#include <QDir>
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

// A folder dropped by mistake (the home folder, the root) is looked through this far and no
// further: the work runs on the user-interface thread.
constexpr qsizetype kMaxLookedAt = 100000;

void collectMidi(const QString& folder, qsizetype limit, qsizetype& lookedAt, QStringList& out) {
    QDir dir(folder);
    QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return nameLess(a.fileName(), b.fileName());
    });
    for (const QFileInfo& e : entries) {
        if (out.size() >= limit || ++lookedAt > kMaxLookedAt)
            return;
        if (e.isDir()) {
            if (!e.isSymLink())
                collectMidi(e.absoluteFilePath(), limit, lookedAt, out);
        } else if (KindOfFile(e.absoluteFilePath()) == FileKind::MidiFile) {
            out.append(e.absoluteFilePath());
        }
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

QStringList MidiFilesInFolder(const QString& folder, qsizetype limit) {
    QStringList out;
    qsizetype lookedAt = 0;
    collectMidi(folder, limit, lookedAt, out);
    return out;
}

} // namespace orbelo::app
