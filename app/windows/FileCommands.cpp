// The File menu of the main window: New, Open, Save, Save As, the recent files, Edit list,
// and the two routines behind them, FileLoadFunc and FileSaveFunc.

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "state/ListFile.h"
#include "state/Logging.h"
#include "state/Program.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Toolkit.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

namespace orbelo::app {

namespace {

const QString kFilter = QStringLiteral("Orbelo (*.obx)|*.obx|Text (*.txt)|*.txt|All(*.*)|*.*");
const QString kDefaultExt = QStringLiteral(".OBX");

// The play table's code for a file it cannot open.
constexpr qint16 kTableCannotOpen = -2;

// Lists this long show a progress dialog once loading has taken half a second.
constexpr int kProgressAfterMs = 500;

} // namespace

int OBMain::FileLoadFunc(QString& fname) {
    return loadFile(fname, true);
}

int OBMain::loadFile(QString& fname, bool saveFirst) {
    Program& p = program_;
    TunestakCalls& stak = p.Stak();
    // 1. The current table first. When its save was cancelled or failed, the open ends and
    //    the current list stays: nothing is thrown away without a question.
    if (saveFirst && p.DataChanged == 1) {
        if (!savedOrKept(saveTable(p.TableEdited != 0)))
            return 0;
    }
    // 2. The file is read whole into a scratch table first; only a file the play table reads
    //    without a failure replaces the list. A failed read leaves the list, its name, the
    //    editor and the play state exactly as they were, so that no later save can put a
    //    part of another file over the list's own file.
    const ListSnapshot snapshot(fname);
    qint16 r = kTableCannotOpen;
    bool readable = false;
    if (snapshot.ok()) {
        TunestakCalls scratch(scratchTable());
        r = scratch.Read(snapshot.readPath());
        scratch.DeleteAll();
        if (r == 0) {
            readable = true;
            r = stak.Read(snapshot.readPath());
        }
    }
    if (r != 0) {
        // 4.
        p.ShowTableError(r);
        if (readable) {
            // The scratch read passed and the list's own read failed all the same (no
            // memory): the list is gone, and so is its name, so that nothing is written
            // over the file it came from.
            p.LastResult = stak.DeleteAll();
            p.fileApp().SelListClear();
            p.DataTitle.clear();
            p.DataPath.clear();
            p.DataStamp = {};
            p.EntryCount = 0;
            p.UpdateCaption();
        }
        return 0;
    }
    // 3.
    p.GroupNumber = stak.FileGroup();
    p.PriorityNumber = stak.FilePriority();
    const qint16 mode = stak.FileMode();
    p.RepeatMode = (mode & 8) ? -1 : 0;
    p.RandomMode = (mode & 16) ? -1 : 0;
    p.GroupMode = (mode & 2) ? -1 : 0;
    p.PriorityMode = (mode & 4) ? -1 : 0;
    // 5.
    p.DataTitle = stak.Path2Base(fname);
    p.DataPath = fname;
    p.DataStamp = snapshot.stamp();
    p.EntryCount = stak.GetSize();
    FileApp& editor = p.fileApp();
    editor.SelListClear();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    for (qint16 i = 0; i >= 0 && i < p.EntryCount; ++i) {
        p.LastResult = stak.GetInfo(i);
        const bool hasTitle = !stak.FileTitle().isEmpty();
        const qint16 group = stak.FileGroup();
        const qint16 got = stak.GetFile(i);
        if (got != 0)
            p.ShowTableError(got);
        else
            editor.SelListAddItem(stak.FileBase(), hasTitle ? 1 : 0, group);
        if ((i & 255) == 255) {
            if (!progress && clock.elapsed() >= kProgressAfterMs) {
                progress = std::make_unique<QProgressDialog>(tr("読み込み中..."), QString(), 0,
                                                             p.EntryCount, this);
                progress->setWindowTitle(Program::AppTitle());
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(0);
            }
            if (progress)
                progress->setValue(i + 1);
        }
    }
    progress.reset();
    LoadNextSong(0);
    p.AddRecentFile();
    p.ClearChanged();
    FileEdit->setEnabled(true);
    // 6.
    p.EntryCount = stak.GetSize();
    RANDAM->setChecked(p.RandomMode != 0);
    REPEAT->setChecked(p.RepeatMode != 0);
    return 0;
}

orbelo::component::Control* OBMain::scratchTable() {
    if (!scratchControl_) {
        QString error;
        scratchControl_ = program_.factory().createControl(
            QStringLiteral("TUNESTAK.TunestakCtrl.1"), this, &error);
        if (scratchControl_)
            scratchControl_->hide();
        else
            qCWarning(lcApp) << "no scratch play table:" << error;
    }
    return scratchControl_;
}

OBMain::SaveOutcome OBMain::saveTable(bool dlgOpen) {
    Program& p = program_;
    FileDialogRequest request;
    request.save = true;
    request.filter = kFilter;
    request.defaultExt = kDefaultExt;
    request.overwritePrompt = true;
    request.createPrompt = true;
    request.fileName = p.DataTitle.isEmpty() ? QStringLiteral("Unnamed.OBX") : p.DataTitle;
    request.folder =
        p.DataPath.isEmpty() ? QDir::currentPath() : QFileInfo(p.DataPath).absolutePath();
    if (dlgOpen || p.DataTitle.isEmpty()) {
        const FileDialogResult chosen = p.ui().ShowFileDialog(this, request);
        if (chosen.outcome == FileDialogResult::Cancelled)
            return SaveOutcome::Cancelled;
        if (chosen.outcome == FileDialogResult::Failed || chosen.fullPath.isEmpty()) {
            p.ui().MsgBox(this, tr("ファイル・セーブにてエラーが発生しました。"), MsgButtons::OK,
                          MsgIcon::None, Program::AppTitle());
            return SaveOutcome::Failed;
        }
        p.DataTitle = chosen.fileTitle;
        p.DataPath = chosen.fullPath;
        p.DataStamp = {}; // the user chose this file for the list
    } else {
        // The list goes back to the file it came from: unless another program has changed
        // that file since, which is asked about.
        switch (p.AskBeforeWriteBack()) {
        case WriteBackAnswer::Write:
            break;
        case WriteBackAnswer::SaveElsewhere:
            return saveTable(true);
        case WriteBackAnswer::KeepTheirs: {
            // The file stays as the other program left it, and the list becomes what it
            // holds now.
            QString path = p.DataPath;
            loadFile(path, false);
            return p.DataChanged == 0 ? SaveOutcome::KeptTheirs : SaveOutcome::Failed;
        }
        }
    }
    const qint16 r = p.WriteTable(p.DataPath);
    if (r != 0)
        p.ShowTableError(r);
    p.AddRecentFile();
    p.DataChanged = 1;
    p.ClearChanged();
    return r == 0 ? SaveOutcome::Saved : SaveOutcome::Failed;
}

int OBMain::FileSaveFunc(bool dlgOpen) {
    saveTable(dlgOpen);
    return 0;
}

void OBMain::FileSave_Click() {
    program_.LastResult = static_cast<qint16>(FileSaveFunc(false));
}

void OBMain::FileSaveAs_Click() {
    FileSaveFunc(true);
}

void OBMain::FileCreate_Click() {
    Program& p = program_;
    // 1. A changed table is saved first; when that save is cancelled, New does nothing.
    if (p.DataChanged == 1) {
        if (saveTable(false) == SaveOutcome::Cancelled)
            return;
    }
    // The new list has no name yet: its first save asks for one.
    p.DataTitle.clear();
    p.DataPath.clear();
    p.DataStamp = {};
    // 2.
    p.fileApp().SelListClear();
    p.LastResult = p.Stak().DeleteAll();
    p.EntryCount = 0;
    // 3.
    p.fileApp().setWindowTitle(tr("新規データの作成"));
    showEditor();
    // 4.
    p.MarkChanged();
    p.UpdateCaption();
    // 5.
    FileEdit->setEnabled(true);
}

void OBMain::FIleOpen_Click() {
    Program& p = program_;
    bool saveFirst = true;
    if (p.TableEdited != 0) {
        const MsgAnswer a =
            p.ui().MsgBox(this, tr("%1内容が変更されています。保存しますか？").arg(p.DataTitle),
                          MsgButtons::YesNoCancel, MsgIcon::None, tr("ファイルセーブ"));
        if (a == MsgAnswer::Cancel)
            return;
        if (a == MsgAnswer::Yes) {
            // A save that was cancelled or failed ends the command: the edits stay.
            if (!savedOrKept(saveTable(false)))
                return;
        } else {
            saveFirst = false; // No: the chosen file replaces the edited table unsaved
        }
    }
    FileDialogRequest request;
    request.save = false;
    request.filter = kFilter;
    request.defaultExt = kDefaultExt;
    request.folder =
        p.DataPath.isEmpty() ? QDir::currentPath() : QFileInfo(p.DataPath).absolutePath();
    const FileDialogResult chosen = p.ui().ShowFileDialog(this, request);
    if (chosen.outcome == FileDialogResult::Cancelled)
        return;
    if (chosen.outcome == FileDialogResult::Failed || chosen.fullPath.isEmpty()) {
        p.ui().MsgBox(this, tr("ファイル・オープンにてエラーが発生しました。"), MsgButtons::OK,
                      MsgIcon::None, Program::AppTitle());
        return;
    }
    QString path = chosen.fullPath;
    loadFile(path, saveFirst);
}

void OBMain::DataFile_Click(int index) {
    Program& p = program_;
    if (index < 0 || index >= p.RecentCount)
        return;
    QString path = p.RecentFiles[index + 1];
    FileLoadFunc(path);
    p.UpdateCaption();
}

void OBMain::FileEdit_Click() {
    Program& p = program_;
    if (p.Playing == 1)
        return;
    p.fileApp().setWindowTitle(tr("データの編集"));
    showEditor();
}

void OBMain::showEditor() {
    ShowBeside(&program_.fileApp(), this, Beside::Right);
}

} // namespace orbelo::app
