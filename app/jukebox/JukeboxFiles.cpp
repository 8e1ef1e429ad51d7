// The jukebox's data file commands: New, Open, Save, Save As, the recent files, Edit list, a
// new list of MIDI files, and the two routines behind them, FileLoadFunc and FileSaveFunc.

#include "jukebox/Jukebox.h"

#include "jukebox/FileKinds.h"
#include "jukebox/ListFile.h"
#include "toolkit/Logging.h"
#include "toolkit/Toolkit.h"

#include <QDir>
#include <QFileInfo>

namespace orbelo::app {

namespace {

const QString kFilter = QStringLiteral("Orbelo (*.obx)|*.obx|Text (*.txt)|*.txt|All(*.*)|*.*");
// File -> Open also takes the lists of other players.
const QString kOpenFilter = QStringLiteral(
    "Orbelo (*.obx)|*.obx|Text (*.txt)|*.txt|M3U (*.m3u *.m3u8)|*.m3u;*.m3u8|All(*.*)|*.*");
const QString kDefaultExt = QStringLiteral(".OBX");

// The play table's codes: a file it cannot open, a bad parameter.
constexpr qint16 kTableCannotOpen = -2;
constexpr qint16 kBadParameter = -20;

// The play table keeps at most this many bytes of a path; a longer one would be cut into the
// name of another file.
constexpr qsizetype kMaxPathBytes = 255;

} // namespace

int Jukebox::FileLoadFunc(QString& fname) {
    return loadFile(fname, true);
}

int Jukebox::loadFile(QString& fname, bool saveFirst) {
    // The current table first. When its save was cancelled or failed, the open ends and the
    // current list stays: nothing is thrown away without a question.
    if (saveFirst && DataChanged == 1) {
        if (!savedOrKept(saveTable(TableEdited != 0)))
            return 0;
    }
    rememberPlace();
    // Only a file the play table reads without a failure replaces the list: the table takes
    // a file only when it can read it whole (a control reached by DISPID alone: once the
    // scratch table has read it whole). A failed read leaves the list, its name, the editor
    // and the play state exactly as they were, so that no later save can put a part of
    // another file over the list's own file.
    // What was read is remembered (size, time, identity, a hash of the bytes taken), so that
    // a later save can tell whether another program changed the file meanwhile.
    qint16 r = kTableCannotOpen;
    bool readable = false;
    DiskStamp stamp;
    if (stak_.isDirect()) {
        component::TunestakFileStamp took;
        r = stak_.ReadWhole(fname, readable, took);
        if (r == 0)
            stamp = {true, took.size, took.mtimeNs, took.device, took.inode, took.hash};
    } else {
        // The bytes checked are the bytes taken: both tables read one private copy.
        const ListSnapshot snapshot(fname);
        if (snapshot.ok()) {
            r = scratch_.Read(snapshot.readPath());
            scratch_.DeleteAll();
            if (r == 0) {
                readable = true;
                r = stak_.Read(snapshot.readPath());
            }
        }
        stamp = snapshot.stamp();
    }
    if (r != 0) {
        ShowTableError(r);
        if (readable) {
            // The file could be read whole and the list's own read failed all the same (no
            // memory): the list is gone, and so is its name, so that nothing is written over
            // the file it came from.
            LastResult = stak_.DeleteAll();
            forgetMoves();
            emit editorListReplaced({});
            DataTitle.clear();
            DataPath.clear();
            DataStamp = {};
            EntryCount = 0;
            UpdateCaption();
        }
        return 0;
    }
    // The play settings stored with the list.
    GroupNumber = stak_.FileGroup();
    PriorityNumber = stak_.FilePriority();
    const qint16 mode = stak_.FileMode();
    RepeatMode = (mode & 8) ? -1 : 0;
    RandomMode = (mode & 16) ? -1 : 0;
    GroupMode = (mode & 2) ? -1 : 0;
    PriorityMode = (mode & 4) ? -1 : 0;
    DataTitle = stak_.Path2Base(fname);
    DataPath = fname;
    DataStamp = stamp;
    EntryCount = stak_.GetSize();
    // The old list's items are let go first, so that the new names take their memory rather
    // than fresh pages (a new page costs more than the name made in it). The list editor then
    // gets an item per entry: its file name, bold when it has a title, in its group's colour.
    emit editorListReplaced({});
    EditorList items;
    items.reserve(EntryCount);
    component::TunestakEntries entries = stak_.EntryList();
    for (component::TunestakEntry& e : entries) {
        if (e.result != 0)
            ShowTableError(e.result);
        else
            items.append(std::move(e.base), qint16(e.titled ? 1 : 0), e.group);
    }
    // The last entry stays the table's current one, with its code in LastResult, as going
    // through the entries one by one leaves it.
    if (EntryCount > 0) {
        LastResult = stak_.GetInfo(qint16(EntryCount - 1));
        stak_.GetFile(qint16(EntryCount - 1));
    }
    // Files that are not where the list says are looked for (off this thread) meanwhile.
    searchMovedFiles();
    emit editorListReplaced(items);
    LoadNextSong(0);
    resumePlace(fname);
    AddRecentFile();
    ClearChanged();
    listMade_ = true;
    EntryCount = stak_.GetSize();
    emit modesChanged();
    emit transportChanged();
    return 0;
}

Jukebox::SaveOutcome Jukebox::saveTable(bool dlgOpen) {
    FileDialogRequest request;
    request.save = true;
    request.filter = kFilter;
    request.defaultExt = kDefaultExt;
    request.overwritePrompt = true;
    request.createPrompt = true;
    request.fileName = DataTitle.isEmpty() ? QStringLiteral("Unnamed.OBX") : DataTitle;
    request.folder = DataPath.isEmpty() ? QDir::currentPath() : QFileInfo(DataPath).absolutePath();
    if (dlgOpen || DataTitle.isEmpty()) {
        const FileDialogResult chosen = ui().ShowFileDialog(nullptr, request);
        // A signal ended the program while the dialog was open: the list was kept then.
        if (chosen.outcome == FileDialogResult::Cancelled || shutDown_)
            return SaveOutcome::Cancelled;
        if (chosen.outcome == FileDialogResult::Failed || chosen.fullPath.isEmpty()) {
            ui().MsgBox(nullptr, tr("ファイル・セーブにてエラーが発生しました。"), MsgButtons::OK,
                        MsgIcon::None, AppTitle());
            return SaveOutcome::Failed;
        }
        DataTitle = chosen.fileTitle;
        DataPath = chosen.fullPath;
        DataStamp = {}; // the user chose this file for the list
    } else {
        // The list goes back to the file it came from: unless another program has changed
        // that file since, which is asked about.
        const WriteBackAnswer answer = AskBeforeWriteBack();
        if (shutDown_)
            return SaveOutcome::Cancelled;
        switch (answer) {
        case WriteBackAnswer::Write:
            break;
        case WriteBackAnswer::SaveElsewhere:
            return saveTable(true);
        case WriteBackAnswer::KeepTheirs: {
            // The file stays as the other program left it, and the list becomes what it
            // holds now.
            QString path = DataPath;
            loadFile(path, false);
            return DataChanged == 0 ? SaveOutcome::KeptTheirs : SaveOutcome::Failed;
        }
        }
    }
    const qint16 r = WriteTable(DataPath);
    if (r != 0)
        ShowTableError(r);
    AddRecentFile();
    DataChanged = 1;
    ClearChanged();
    return r == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

int Jukebox::FileSaveFunc(bool dlgOpen) {
    saveTable(dlgOpen);
    return 0;
}

void Jukebox::save() {
    LastResult = static_cast<qint16>(FileSaveFunc(false));
}

void Jukebox::saveAs() {
    FileSaveFunc(true);
}

void Jukebox::newList() {
    // A changed table is saved first; when that save is cancelled, New does nothing.
    if (DataChanged == 1) {
        if (saveTable(false) == SaveOutcome::Cancelled)
            return;
    }
    rememberPlace();
    // The new list has no name yet: its first save asks for one.
    DataTitle.clear();
    DataPath.clear();
    DataStamp = {};
    forgetMoves();
    emit editorListReplaced({});
    LastResult = stak_.DeleteAll();
    EntryCount = 0;
    emit editorCaptionSet(tr("新規データの作成"));
    emit windowRequested(WindowRequest::Editor);
    MarkChanged();
    UpdateCaption();
    listMade_ = true;
    emit transportChanged();
}

bool Jukebox::askAboutEdits(bool& saveFirst) {
    saveFirst = true;
    if (TableEdited == 0)
        return true;
    const MsgAnswer a =
        ui().MsgBox(nullptr, tr("%1内容が変更されています。保存しますか？").arg(DataTitle),
                    MsgButtons::YesNoCancel, MsgIcon::None, tr("ファイルセーブ"));
    if (a == MsgAnswer::Cancel)
        return false;
    if (a == MsgAnswer::Yes) {
        // A save that was cancelled or failed ends the command: the edits stay.
        return savedOrKept(saveTable(false));
    }
    saveFirst = false; // No: the chosen file replaces the edited table unsaved
    return true;
}

void Jukebox::open() {
    bool saveFirst = true;
    if (!askAboutEdits(saveFirst))
        return;
    FileDialogRequest request;
    request.save = false;
    request.filter = kOpenFilter;
    request.defaultExt = kDefaultExt;
    request.folder = DataPath.isEmpty() ? QDir::currentPath() : QFileInfo(DataPath).absolutePath();
    const FileDialogResult chosen = ui().ShowFileDialog(nullptr, request);
    if (chosen.outcome == FileDialogResult::Cancelled)
        return;
    if (chosen.outcome == FileDialogResult::Failed || chosen.fullPath.isEmpty()) {
        ui().MsgBox(nullptr, tr("ファイル・オープンにてエラーが発生しました。"), MsgButtons::OK,
                    MsgIcon::None, AppTitle());
        return;
    }
    QString path = chosen.fullPath;
    // Another player's list becomes a new list; the question about the edits was asked.
    if (IsM3uName(path) && KindOfDrop(path) == DropKind::M3uList) {
        openM3u(path, saveFirst);
        return;
    }
    loadFile(path, saveFirst);
}

void Jukebox::openRecent(int index) {
    if (index < 0 || index >= RecentCount)
        return;
    QString path = RecentFiles[index + 1];
    FileLoadFunc(path);
    UpdateCaption();
}

void Jukebox::editList() {
    if (Playing == 1)
        return;
    emit editorCaptionSet(tr("データの編集"));
    emit windowRequested(WindowRequest::Editor);
}

void Jukebox::finishEditing() {
    if (DataChanged == 1) {
        LastResult = stak_.ResetPlayMode();
        if (LastResult != 0)
            ShowTableError(LastResult);
    }
    LoadNextSong(1);
    emit editingFinished();
}

void Jukebox::acceptOptions() {
    const qint16 mode = PlayModeFlags();
    LastResult = stak_.SetPlayMode(mode, PriorityNumber, GroupNumber);
    if (LastResult != 0)
        ShowTableError(LastResult);
    else
        reset();
}

bool Jukebox::playNewList(const QStringList& midiFiles) {
    QList<NewEntry> entries;
    entries.reserve(midiFiles.size());
    for (const QString& path : midiFiles)
        entries.append({path, {}});
    LeftOut leftOut;
    if (!makeNewList(entries, true, true, leftOut))
        return false;
    tellLeftOut(leftOut);
    return true;
}

bool Jukebox::makeNewList(const QList<NewEntry>& entries, bool playFirst, bool saveFirst,
                          LeftOut& leftOut) {
    // A piece that plays or is paused stops first: the table is not changed under it.
    if (enabledControls().buttons[6])
        stop();
    // A changed table is saved first, as New does; a cancelled save keeps it.
    if (saveFirst && DataChanged == 1) {
        FileSaveFunc(false);
        if (DataChanged == 1)
            return false;
    }
    rememberPlace();
    DataTitle.clear();
    DataPath.clear();
    DataStamp = {};
    LastResult = stak_.DeleteAll();
    EntryCount = 0;
    EditorList items;
    for (const NewEntry& e : entries) {
        // The play table would cut a longer path into the name of another file.
        LastResult = e.path.toUtf8().size() > kMaxPathBytes
                         ? kBadParameter
                         : stak_.AddFile(e.path, e.flag, e.priority, e.group);
        if (LastResult != 0) {
            noteRefused(leftOut, e.path, LastResult);
            continue;
        }
        if (!e.title.isEmpty())
            stak_.SetTitle(qint16(EntryCount), e.title);
        items.append(QFileInfo(e.path).fileName(), qint16(e.title.isEmpty() ? 0 : 1), e.group);
        EntryCount += 1;
    }
    searchMovedFiles();
    emit editorListReplaced(items);
    // A new list with entries and no name: saved (with a question for its name) at exit.
    TableEdited = -1;
    MarkChanged();
    UpdateCaption();
    listMade_ = true;
    emit transportChanged();
    if (EntryCount == 0)
        return true;
    // The play order of the new entries, in the modes the menus show; its first entry.
    ApplyPlayMode();
    LastResult = stak_.ResetPlayMode();
    if (LastResult != 0)
        ShowTableError(LastResult);
    if (LoadNextSong(1) == 1 && playFirst && enabledControls().buttons[2])
        play();
    return true;
}

} // namespace orbelo::app
