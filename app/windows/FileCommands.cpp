// The File menu of the main window: New, Open, Save, Save As, the recent files, Edit list,
// and the two routines behind them, FileLoadFunc and FileSaveFunc.

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "state/Logging.h"
#include "state/Program.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Toolkit.h"
#include "windows/OBMain.h"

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
        const SaveOutcome saved = saveTable(p.TableEdited != 0);
        if (saved != SaveOutcome::Saved)
            return 0;
    }
    // 2.
    const qint16 sizeBefore = stak.GetSize();
    const qint16 r = stak.Read(fname);
    // 3.
    p.GroupNumber = stak.FileGroup();
    p.PriorityNumber = stak.FilePriority();
    const qint16 mode = stak.FileMode();
    p.RepeatMode = (mode & 8) ? -1 : 0;
    p.RandomMode = (mode & 16) ? -1 : 0;
    p.GroupMode = (mode & 2) ? -1 : 0;
    p.PriorityMode = (mode & 4) ? -1 : 0;
    if (r != 0) {
        // 4.
        p.ShowTableError(r);
        if (sizeBefore != 0 && stak.GetSize() == 0) {
            // The failed read emptied the table: the list editor follows it, and the old
            // name goes, so that the next save cannot put an empty or new list over the
            // file the old list came from without asking.
            p.fileApp().SelListClear();
            p.DataTitle.clear();
            p.DataPath.clear();
            p.UpdateCaption();
        }
    } else {
        // 5.
        p.DataTitle = stak.Path2Base(fname);
        p.DataPath = fname;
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
    }
    // 6.
    p.EntryCount = stak.GetSize();
    RANDAM->setChecked(p.RandomMode != 0);
    REPEAT->setChecked(p.RepeatMode != 0);
    return 0;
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
    }
    const qint16 r = p.Stak().Write(p.DataPath);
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
            if (saveTable(false) != SaveOutcome::Saved)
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
    FileApp& editor = program_.fileApp();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

} // namespace orbelo::app
