// Files dropped on the windows, and the lists of other players: what the main window and the
// list editor make of them.

#include "jukebox/Jukebox.h"

#include "jukebox/FileKinds.h"
#include "jukebox/ListFile.h"
#include "toolkit/Logging.h"
#include "toolkit/Toolkit.h"

#include "orbelo/playtable/M3u.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace orbelo::app {

namespace {

// The play table holds at most this many entries (its positions are 16-bit).
constexpr qsizetype kMaxEntries = 32767;
// The play table keeps at most this many bytes of a path.
constexpr qsizetype kMaxPathBytes = 255;
// The play table's codes: a bad parameter, a file it cannot open.
constexpr qint16 kBadParameter = -20;
constexpr qint16 kTableCannotOpen = -2;

} // namespace

void Jukebox::showSkipped(int count) {
    if (count <= 0)
        return;
    emit filesSkipped(count);
    ui().MsgBox(nullptr, tr("%1 個のファイルは MIDI ではないため追加しませんでした").arg(count),
                MsgButtons::OK, MsgIcon::None, AppTitle());
}

bool Jukebox::readM3u(const QString& path, QList<NewEntry>& entries, int& skipped) {
    playtable::M3uList list;
    const int err =
        playtable::readM3uFile(QFile::encodeName(path).toStdString(),
                               {playtable::kMaxM3uLine, std::size_t(kMaxEntries)}, list);
    if (err != 0 || list.stop != playtable::M3uList::Stop::None) {
        if (err != 0)
            qCWarning(lcApp) << "cannot read the list" << path << ":" << std::strerror(err);
        else
            qCWarning(lcApp) << "the list" << path << "stops at line" << list.line
                             << "(a line too long, or too many entries)";
        ui().MsgBox(nullptr,
                    tr("プレイリスト %1 を読み込めませんでした。").arg(QFileInfo(path).fileName()),
                    MsgButtons::OK, MsgIcon::Exclamation, AppTitle());
        return false;
    }
    for (const playtable::M3uEntry& e : list.entries) {
        const QString file = QDir::cleanPath(QString::fromStdString(e.path));
        switch (KindOfFile(file)) {
        case FileKind::MidiFile:
            entries.append({file, QString::fromStdString(e.title)});
            break;
        case FileKind::Other:
            skipped += 1;
            break;
        case FileKind::Unreadable:
            qCWarning(lcApp) << "not found, left out of the list:" << file;
            break;
        }
    }
    return true;
}

bool Jukebox::readDataList(const QString& path, QList<NewEntry>& entries) {
    // Read as File -> Open reads it (a regular file, its bytes taken once), into the scratch
    // table: the list itself is not touched.
    const ListSnapshot snapshot(path);
    const qint16 r = snapshot.ok() ? scratch_.Read(snapshot.readPath()) : kTableCannotOpen;
    if (r != 0) {
        scratch_.DeleteAll();
        ShowTableError(r);
        return false;
    }
    const qint16 n = scratch_.GetSize();
    for (qint16 i = 0; i < n && entries.size() < kMaxEntries; ++i) {
        if (scratch_.GetInfo(i) != 0)
            continue;
        entries.append({scratch_.FileBase(), scratch_.FileTitle(), scratch_.FileFlag(),
                        scratch_.FilePriority(), scratch_.FileGroup()});
    }
    scratch_.DeleteAll();
    return true;
}

QList<NewEntry> Jukebox::entriesOf(const QStringList& paths, int& skipped) {
    QList<NewEntry> entries;
    for (const QString& path : paths) {
        if (entries.size() >= kMaxEntries)
            break;
        switch (KindOfDrop(path)) {
        case DropKind::Folder:
            for (const QString& file : MidiFilesInFolder(path, kMaxEntries - entries.size()))
                entries.append({file, {}});
            break;
        case DropKind::Midi:
            entries.append({path, {}});
            break;
        case DropKind::DataList:
            readDataList(path, entries);
            break;
        case DropKind::M3uList:
            readM3u(path, entries, skipped);
            break;
        case DropKind::Other:
            if (QFileInfo::exists(path))
                skipped += 1;
            else
                qCWarning(lcApp) << "not found, not added:" << path;
            break;
        }
    }
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    return entries;
}

void Jukebox::openDropped(const QStringList& paths) {
    // The first play list among the files opens; the other files are left alone.
    for (const QString& path : paths) {
        const DropKind kind = KindOfDrop(path);
        if (kind != DropKind::DataList && kind != DropKind::M3uList)
            continue;
        bool saveFirst = true;
        if (!askAboutEdits(saveFirst))
            return;
        // As File -> Open, which is off while a piece plays or is paused.
        if (enabledControls().buttons[6])
            stop();
        if (kind == DropKind::M3uList) {
            openM3u(path, saveFirst);
        } else {
            QString name = path;
            loadFile(name, saveFirst);
        }
        return;
    }
    int skipped = 0;
    const QList<NewEntry> entries = entriesOf(paths, skipped);
    if (!entries.isEmpty())
        makeNewList(entries, true, true);
    showSkipped(skipped);
}

bool Jukebox::openM3u(const QString& path, bool saveFirst) {
    QList<NewEntry> entries;
    int skipped = 0;
    if (!readM3u(path, entries, skipped))
        return false;
    bool made = false;
    if (!entries.isEmpty()) {
        made = makeNewList(entries, false, saveFirst);
    } else if (skipped == 0) {
        ui().MsgBox(
            nullptr,
            tr("%1 には演奏できる MIDI ファイルがありません。").arg(QFileInfo(path).fileName()),
            MsgButtons::OK, MsgIcon::Exclamation, AppTitle());
    }
    showSkipped(skipped);
    return made;
}

int Jukebox::addFilesAt(const QStringList& paths, qint16 at, const AddSteps& steps) {
    int skipped = 0;
    const QList<NewEntry> entries = entriesOf(paths, skipped);
    if (!entries.isEmpty()) {
        TableEdited = -1;
        MarkChanged();
    }
    const qint16 size = stak_.GetSize();
    qint16 place = (at < 0 || at > size) ? size : at;
    if (steps.begin)
        steps.begin(int(entries.size()));
    int added = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (steps.step && !steps.step(int(i)))
            break;
        const NewEntry& e = entries[i];
        // The play table would cut a longer path into the name of another file: such a file is
        // refused as a bad parameter, as Add refuses it.
        LastResult = e.path.toUtf8().size() > kMaxPathBytes
                         ? kBadParameter
                         : stak_.AddFile(e.path, e.flag, e.priority, e.group);
        if (LastResult != 0) {
            ShowTableError(LastResult);
            if (LastResult == kBadParameter)
                continue;
            break; // the table is full
        }
        qint16 index = qint16(stak_.GetSize() - 1);
        if (place < index) {
            // From the end to its place, through the cut buffer, which it leaves as it was.
            LastResult = stak_.Cut(index);
            if (LastResult == 0)
                LastResult = stak_.Insert(place);
            if (LastResult != 0) {
                ShowTableError(LastResult);
                break;
            }
            index = place;
        }
        const QString title = e.title.isEmpty() ? titleForNewEntry(e.path) : e.title;
        if (!title.isEmpty()) {
            LastResult = stak_.SetTitle(index, title);
            if (LastResult != 0)
                ShowTableError(LastResult);
        }
        const EditorItem item{EntryDisplayName(ShowTitles, index), qint16(title.isEmpty() ? 0 : 1),
                              e.group};
        if (steps.shown && !steps.shown(index, item)) {
            // The editor refused the item: the entry goes again, so that item i stays entry i.
            LastResult = stak_.Delete(index);
            if (LastResult != 0)
                ShowTableError(LastResult);
            break;
        }
        EntryCount += 1;
        place = qint16(index + 1);
        added += 1;
        emit entryInserted(index);
    }
    if (steps.end)
        steps.end();
    showSkipped(skipped);
    return added;
}

QString Jukebox::loadedPieceTitle() {
    if (PlayIndex < 0 || PlayIndex >= stak_.GetSize())
        return {};
    return EntryDisplayName(1, PlayIndex);
}

} // namespace orbelo::app
