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

#include <algorithm>
#include <cstring>
#include <limits>

namespace orbelo::app {

namespace {

// The play table holds at most this many entries (its positions are 16-bit).
constexpr qsizetype kMaxEntries = 32767;
// The play table keeps at most this many bytes of a path.
constexpr qsizetype kMaxPathBytes = 255;
// The play table's codes: a bad parameter, a file it cannot open, no memory (also: full).
constexpr qint16 kBadParameter = -20;
constexpr qint16 kTableCannotOpen = -2;
constexpr qint16 kNoMemory = -99;

} // namespace

void Jukebox::noteRefused(LeftOut& leftOut, const QString& path, qint16 code) {
    if (path.toUtf8().size() > kMaxPathBytes)
        leftOut.add(path, LeftOut::Why::PathTooLong, code);
    else if (code == kNoMemory && stak_.GetSize() >= kMaxEntries)
        leftOut.add(path, LeftOut::Why::ListFull, code);
    else
        leftOut.add(path, LeftOut::Why::TableError, code);
}

namespace {

// A long path shown whole would make the message as wide as the screen: its middle goes.
QString shortName(const QString& name) {
    constexpr qsizetype kMax = 80;
    if (name.size() <= kMax)
        return name;
    return name.left(30) + QChar(0x2026) + name.right(kMax - 31);
}

const char* whyWords(LeftOut::Why why) {
    switch (why) {
    case LeftOut::Why::NotMidi:
        return "no MIDI file";
    case LeftOut::Why::NotFound:
        return "not found";
    case LeftOut::Why::NotAFile:
        return "no file of this computer";
    case LeftOut::Why::NulInName:
        return "a NUL byte in the name";
    case LeftOut::Why::PathTooLong:
        return "path too long";
    case LeftOut::Why::ListFull:
        return "the list is full";
    case LeftOut::Why::TableError:
        break;
    }
    return "refused by the play table";
}

bool isTableRefusal(LeftOut::Why why) {
    return why == LeftOut::Why::PathTooLong || why == LeftOut::Why::ListFull ||
           why == LeftOut::Why::TableError;
}

} // namespace

QString Jukebox::LeftOutText(const LeftOut& leftOut) {
    using Why = LeftOut::Why;
    // At most this many names of each reason; the rest are counted.
    constexpr int kNamesShown = 5;
    QStringList parts;
    if (!leftOut.files.isEmpty())
        parts.append(tr("%1 個のファイルを追加しませんでした。").arg(leftOut.files.size()));
    // The groups in a fixed order; the play table's other codes each a group of their own.
    struct Group {
        Why why;
        qint16 code;
        QString heading;
    };
    QList<Group> groups{
        {Why::NotFound, 0, tr("見つかりません:")},
        {Why::NotAFile, 0, tr("このコンピューターのファイルではありません:")},
        {Why::NotMidi, 0, tr("MIDI ファイルではありません:")},
        {Why::NulInName, 0, tr("名前に NUL 文字があります:")},
        {Why::PathTooLong, 0, tr("パスが %1 バイトを超えています:").arg(kMaxPathBytes)},
        {Why::ListFull, 0, tr("リストがいっぱいです (%1 項目):").arg(kMaxEntries)},
    };
    for (const LeftOut::File& f : leftOut.files) {
        if (f.why != Why::TableError)
            continue;
        const bool known = std::any_of(groups.begin(), groups.end(), [&](const Group& g) {
            return g.why == Why::TableError && g.code == f.code;
        });
        if (!known)
            groups.append({Why::TableError, f.code, TableErrorText(f.code) + u':'});
    }
    for (const Group& g : groups) {
        QStringList lines;
        int more = 0;
        for (const LeftOut::File& f : leftOut.files) {
            if (f.why != g.why || (g.why == Why::TableError && f.code != g.code))
                continue;
            if (lines.size() < kNamesShown)
                lines.append(QStringLiteral("  ") + shortName(f.name));
            else
                ++more;
        }
        if (lines.isEmpty())
            continue;
        if (more > 0)
            lines.append(QStringLiteral("  ") + tr("ほか %1 個").arg(more));
        parts.append(g.heading + u'\n' + lines.join(u'\n'));
    }
    for (const QString& list : leftOut.cutShortLists) {
        parts.append(tr("%1 には %2 を超える項目があります。最初の %2 項目だけを読み込みました。")
                         .arg(QFileInfo(list).fileName())
                         .arg(kMaxEntries));
    }
    return parts.join(QStringLiteral("\n\n"));
}

void Jukebox::tellLeftOut(const LeftOut& leftOut) {
    if (leftOut.isEmpty())
        return;
    // The log names them too, up to a point: a full list can leave out thousands.
    constexpr qsizetype kLogged = 100;
    for (qsizetype i = 0; i < std::min(leftOut.files.size(), kLogged); ++i) {
        const LeftOut::File& f = leftOut.files[i];
        qCWarning(lcApp).nospace()
            << "not added (" << whyWords(f.why) << ", code " << f.code << "): " << f.name;
    }
    if (leftOut.files.size() > kLogged)
        qCWarning(lcApp) << "and" << leftOut.files.size() - kLogged << "more not added";
    for (const QString& list : leftOut.cutShortLists)
        qCWarning(lcApp) << "only the first" << kMaxEntries << "entries of" << list << "were read";
    const qsizetype notMidi = leftOut.count(LeftOut::Why::NotMidi);
    if (notMidi > 0)
        emit filesSkipped(int(notMidi));
    if (leftOut.cutShortLists.isEmpty()) {
        // One file the play table refused: its own message, as for a single edit.
        if (leftOut.files.size() == 1 && isTableRefusal(leftOut.files[0].why)) {
            ShowTableError(leftOut.files[0].code);
            return;
        }
        if (notMidi == leftOut.files.size()) {
            if (quiet_)
                return;
            ui().MsgBox(nullptr,
                        tr("%1 個のファイルは MIDI ではないため追加しませんでした").arg(notMidi),
                        MsgButtons::OK, MsgIcon::None, AppTitle());
            return;
        }
    }
    if (quiet_)
        return;
    ui().MsgBox(nullptr, LeftOutText(leftOut), MsgButtons::OK, MsgIcon::Exclamation, AppTitle());
}

bool Jukebox::readM3u(const QString& path, QList<NewEntry>& entries, LeftOut& leftOut) {
    playtable::M3uList list;
    const int err =
        playtable::readM3uFile(QFile::encodeName(path).toStdString(),
                               {playtable::kMaxM3uLine, std::size_t(kMaxEntries)}, list);
    if (err != 0 || list.stop == playtable::M3uList::Stop::LongLine) {
        if (err != 0)
            qCWarning(lcApp) << "cannot read the list" << path << ":" << std::strerror(err);
        else
            qCWarning(lcApp) << "the list" << path << "has a line too long at line" << list.line;
        ui().MsgBox(nullptr,
                    tr("プレイリスト %1 を読み込めませんでした。").arg(QFileInfo(path).fileName()),
                    MsgButtons::OK, MsgIcon::Exclamation, AppTitle());
        return false;
    }
    if (list.stop == playtable::M3uList::Stop::TooManyEntries)
        leftOut.cutShortLists.append(path); // the entries from list.line on
    // The entries are named in the list's order, whatever their reason.
    std::size_t nul = 0;
    auto nulsUpTo = [&](std::size_t line) {
        for (; nul < list.leftOut.size() && list.leftOut[nul].line < line; ++nul)
            leftOut.add(QString::fromStdString(list.leftOut[nul].text), LeftOut::Why::NulInName);
    };
    for (const playtable::M3uEntry& e : list.entries) {
        nulsUpTo(e.line);
        if (e.address) {
            leftOut.add(QString::fromStdString(e.path), LeftOut::Why::NotAFile);
            continue;
        }
        const QString file = QDir::cleanPath(QString::fromStdString(e.path));
        switch (KindOfFile(file)) {
        case FileKind::MidiFile:
            entries.append({file, QString::fromStdString(e.title)});
            break;
        case FileKind::Other:
            leftOut.add(file, LeftOut::Why::NotMidi);
            break;
        case FileKind::Unreadable:
            leftOut.add(file, LeftOut::Why::NotFound);
            break;
        }
    }
    nulsUpTo(std::numeric_limits<std::size_t>::max());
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

QList<NewEntry> Jukebox::entriesOf(const QStringList& paths, LeftOut& leftOut) {
    QList<NewEntry> entries;
    for (const QString& path : paths) {
        if (entries.size() >= kMaxEntries) {
            leftOut.add(path, LeftOut::Why::ListFull, kNoMemory);
            continue;
        }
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
            readM3u(path, entries, leftOut);
            break;
        case DropKind::Other:
            leftOut.add(path,
                        QFileInfo::exists(path) ? LeftOut::Why::NotMidi : LeftOut::Why::NotFound);
            break;
        }
    }
    // More than a play table holds: the first ones are taken.
    for (qsizetype i = kMaxEntries; i < entries.size(); ++i)
        leftOut.add(entries[i].path, LeftOut::Why::ListFull, kNoMemory);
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
    LeftOut leftOut;
    const QList<NewEntry> entries = entriesOf(paths, leftOut);
    // A cancelled save made no list: nothing more is said.
    if (!entries.isEmpty() && !makeNewList(entries, true, true, leftOut))
        return;
    tellLeftOut(leftOut);
}

bool Jukebox::openM3u(const QString& path, bool saveFirst) {
    QList<NewEntry> entries;
    LeftOut leftOut;
    if (!readM3u(path, entries, leftOut))
        return false;
    if (entries.isEmpty()) {
        if (leftOut.isEmpty())
            ui().MsgBox(
                nullptr,
                tr("%1 には演奏できる MIDI ファイルがありません。").arg(QFileInfo(path).fileName()),
                MsgButtons::OK, MsgIcon::Exclamation, AppTitle());
        tellLeftOut(leftOut);
        return false;
    }
    if (!makeNewList(entries, false, saveFirst, leftOut))
        return false;
    tellLeftOut(leftOut);
    return true;
}

int Jukebox::addFilesAt(const QStringList& paths, qint16 at, const AddSteps& steps) {
    LeftOut leftOut;
    const QList<NewEntry> entries = entriesOf(paths, leftOut);
    if (!entries.isEmpty()) {
        TableEdited = -1;
        MarkChanged();
    }
    const int added = addEntries(entries, at, steps, leftOut);
    tellLeftOut(leftOut);
    return added;
}

int Jukebox::addPickedFiles(const QStringList& paths, const AddSteps& steps) {
    TableEdited = -1;
    MarkChanged();
    QList<NewEntry> entries;
    entries.reserve(paths.size());
    for (const QString& path : paths)
        entries.append({path, {}});
    LeftOut leftOut;
    const int added = addEntries(entries, -1, steps, leftOut);
    tellLeftOut(leftOut);
    return added;
}

int Jukebox::addEntries(const QList<NewEntry>& entries, qint16 at, const AddSteps& steps,
                        LeftOut& leftOut) {
    const qint16 size = stak_.GetSize();
    qint16 place = (at < 0 || at > size) ? size : at;
    if (steps.begin)
        steps.begin(int(entries.size()));
    int added = 0;
    // Once the table takes no more, the entries not yet added are named with the reason.
    auto refuseTheRest = [&](qsizetype from, qint16 code) {
        for (qsizetype j = from; j < entries.size(); ++j)
            noteRefused(leftOut, entries[j].path, code);
    };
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
            if (LastResult == kBadParameter) {
                noteRefused(leftOut, e.path, LastResult);
                continue;
            }
            refuseTheRest(i, LastResult); // the table is full
            break;
        }
        qint16 index = qint16(stak_.GetSize() - 1);
        if (place < index) {
            // From the end to its place, through the cut buffer, which it leaves as it was.
            LastResult = stak_.Cut(index);
            if (LastResult == 0) {
                LastResult = stak_.Insert(place);
                if (LastResult != 0) {
                    // The entry is still on the cut buffer, over what the user cut there: back
                    // to the end of the table, where it came from, and out of the table.
                    const qint16 failed = LastResult;
                    if (stak_.Insert(index) != 0)
                        qCWarning(lcApp) << "the new entry" << e.path << "stays on the cut buffer";
                    else if (stak_.Delete(index) != 0)
                        qCWarning(lcApp) << "the new entry" << e.path << "stays in the table";
                    LastResult = failed;
                }
            } else if (stak_.Delete(index) != 0) {
                qCWarning(lcApp) << "the new entry" << e.path << "stays in the table";
            }
            if (LastResult != 0) {
                refuseTheRest(i, LastResult);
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
        if (steps.added)
            steps.added(int(i));
    }
    if (steps.end)
        steps.end();
    return added;
}

QString Jukebox::loadedPieceTitle() {
    if (PlayIndex < 0 || PlayIndex >= stak_.GetSize())
        return {};
    return EntryDisplayName(1, PlayIndex);
}

} // namespace orbelo::app
