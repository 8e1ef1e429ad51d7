#pragma once
// FileApp: the play-list editor. Left, a file picker (drive, directory, pattern, files);
// right, the entry list SelList (the extended list control), one item per entry of the play
// table, in the same order. Item i of SelList is entry i of Stak, always: every change is
// made to both sides at the same index, and a change that one side refuses is not left
// half-made on the other.

#include "controls/RowluxCalls.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace orbelo::component {
class Control;
}

namespace orbelo::app {

class DirList;
class DriveList;
class FileList;
class Jukebox;
class WorkProgress;

class FileApp : public QWidget {
    Q_OBJECT
public:
    // The window the dialog appears beside (the main window).
    void setAnchor(QWidget* anchor) { anchor_ = anchor; }

    explicit FileApp(Jukebox& jukebox, QWidget* parent = nullptr);
    ~FileApp() override;

    // --- public operations (the main window and the other dialogs call them) -------------
    // SelList.Clear: the list emptied.
    void SelListClear();
    // SelList.AddItem: an item appended with its text, font type and colour number.
    void SelListAddItem(const QString& text, qint16 ftype, qint16 color);
    // SelList.ListIndex = index: entry `index` made the current item.
    void SelectEntry(qint16 index);
    // Double click on the list (or the main window's title label): the entry data dialog
    // for the current item.
    void SelList_DblClick();
    // Every item's text rewritten from the play table: titles (flag on) or file names.
    void RedispList(int flag);
    // The check box DispTitle set to 1 (checked) or 0; a change runs its Click steps.
    void SetDispTitleBox(int value);

    RowluxCalls& SelList() { return selList_; }
    component::Control* selListControl() const { return selList_.control(); }

    // Files dropped on the entry list at `pos` (the list view's viewport coordinates) are
    // added there, as Add adds them. The widget that takes the drops: null without a list.
    QWidget* dropTarget() const { return dropTarget_; }
    // The entry a drop at `pos` (in dropTarget's coordinates) goes before; -1: the end.
    qint16 dropPlace(const QPoint& pos) const;

    // Long work (adding many files) reports here; the default shows a progress dialog.
    void setWorkProgress(std::unique_ptr<WorkProgress> progress);

    // The controls, by their names on the form.
    DriveList* Drive1() const { return drive1_; }
    DirList* Dir1() const { return dir1_; }
    QComboBox* Path() const { return path_; }
    FileList* File1() const { return file1_; }
    QCheckBox* DispTitle() const { return dispTitle_; }
    QCheckBox* TitlesFromFiles() const { return titlesFromFiles_; }
    QPushButton* DelAll() const { return delAll_; }
    QPushButton* DelOne() const { return delOne_; }
    QPushButton* AppAll() const { return appAll_; }
    QPushButton* AppOne() const { return appOne_; }
    QPushButton* EndButt() const { return endButt_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Drive1_Change();
    void Dir1_Change();
    void Path_Change(const QString& text);
    void Path_Click(int index);
    void AppOne_Click();
    void AppAll_Click();
    void DelOne_Click();
    void DelAll_Click();
    void EndButt_Click();
    void DispTitle_Click();
    void SelList_MouseUp(qint16 button, qint16 shift, qint32 x, qint32 y);

    void addFiles(bool all);
    void addDropped(const QStringList& files, qint16 at);
    std::vector<qint16> selectedItems();
    // Pastes the last cut entry before item `c`, or at the end when `c` is negative.
    void paste(qint16 c);
    // Steps 1, 3 and 4 of OK: what both OK and the frame close do besides hiding.
    void finishEditing();
    void setDeleteButtons(bool enabled);
    void placeSelList();

    Jukebox& jukebox_;
    QWidget* anchor_ = nullptr; // the window it appears beside
    RowluxCalls selList_;
    std::unique_ptr<WorkProgress> progress_;
    QWidget* dropTarget_ = nullptr;
    QAbstractItemView* dropView_ = nullptr;

    DriveList* drive1_;
    DirList* dir1_;
    QComboBox* path_;
    FileList* file1_;
    QCheckBox* dispTitle_;
    QCheckBox* titlesFromFiles_;
    QPushButton* delAll_;
    QPushButton* delOne_;
    QPushButton* appAll_;
    QPushButton* appOne_;
    QPushButton* endButt_;
};

} // namespace orbelo::app
