#include "FileApp.h"

#include "dialogs/FilePicker.h"
#include "dialogs/FormLook.h"
#include "dialogs/WorkProgress.h"
#include "jukebox/Jukebox.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/DroppedFiles.h"
#include "toolkit/Logging.h"
#include "toolkit/Twips.h"

#include "orbelo/component/DRowlux.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Factory.h"
#include "orbelo/component/PropertyBag.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>
#include <vector>

namespace orbelo::app {

namespace {

constexpr const char* kRowluxProgId = "ROWLUX.RowluxCtrl.1";
// The list's colour number of grey, and the italic bit of an item's font type.
constexpr qint16 kMissingColour = 8;
constexpr qint16 kItalic = 2;
constexpr qint32 kSystemButtonText = qint32(0x80000012); // system colour 18
constexpr qint32 kWhite = 0x00FFFFFF;

// The form's stored properties of SelList: single selection, not sorted, no item moves,
// whole items, 3-D edge, button-text colour on white, the dialog's font.
component::PropertyBag selListProperties(const QFont& font) {
    component::PropertyBag bag;
    bag.set(QStringLiteral("ForeColor"), QVariant::fromValue(kSystemButtonText));
    bag.set(QStringLiteral("BackColor"), QVariant::fromValue(kWhite));
    bag.set(QStringLiteral("Font"), QVariant::fromValue(font));
    bag.set(QStringLiteral("Enabled"), true);
    bag.set(QStringLiteral("Appearance"), QVariant::fromValue(qint16(1)));
    bag.set(QStringLiteral("MultiSelect"), QVariant::fromValue(qint16(0)));
    bag.set(QStringLiteral("Sorted"), QVariant::fromValue(qint16(0)));
    bag.set(QStringLiteral("ListItemMove"), QVariant::fromValue(qint16(0)));
    bag.set(QStringLiteral("SortMode"), QVariant::fromValue(qint16(0)));
    bag.set(QStringLiteral("IntegralHeight"), QVariant::fromValue(qint16(1)));
    return bag;
}

} // namespace

FileApp::FileApp(Jukebox& jukebox, QWidget* parent)
    : QWidget(parent, Qt::Window), jukebox_(jukebox) {
    setObjectName(QStringLiteral("FileApp"));
    setWindowTitle(tr("ﾌｧｲﾙ追加"));
    setFont(FormFont());

    drive1_ = new DriveList(this);
    dir1_ = new DirList(this);
    path_ = new QComboBox(this);
    path_->setEditable(true);
    path_->setInsertPolicy(QComboBox::NoInsert);
    file1_ = new FileList(this);
    dispTitle_ = new QCheckBox(tr("ﾀｲﾄﾙ表示"), this);
    titlesFromFiles_ = new QCheckBox(tr("曲名をファイルから取る"), this);
    titlesFromFiles_->setChecked(jukebox_.titlesFromFiles());
    delAll_ = new QPushButton(tr("<= 全削除"), this);
    delOne_ = new QPushButton(tr("<= 削除"), this);
    appAll_ = new QPushButton(tr("全追加 =>"), this);
    appOne_ = new QPushButton(tr("追加 =>"), this);
    endButt_ = new QPushButton(QStringLiteral("OK"), this);

    QString error;
    const component::PropertyBag bag = selListProperties(font());
    component::Control* list = component::ControlFactory().createControl(
        QString::fromLatin1(kRowluxProgId), this, &error, &bag);
    if (!list)
        qCWarning(lcApp) << "the entry list cannot be made:" << error;
    selList_.setControl(list);
    // Names for screen readers where no caption names a control.
    dir1_->setAccessibleName(tr("フォルダ"));
    path_->setAccessibleName(tr("ファイル名"));
    if (path_->lineEdit())
        path_->lineEdit()->setAccessibleName(tr("ファイル名"));
    file1_->setAccessibleName(tr("ファイル"));
    if (list) {
        list->setAccessibleName(tr("演奏リスト"));
        for (QWidget* part : list->findChildren<QWidget*>()) {
            if (part->focusPolicy() != Qt::NoFocus)
                part->setAccessibleName(tr("演奏リスト"));
        }
    }

    // Places in twips on a client area of 5376 x 4680, at screen position 1836, 2892. The
    // controls keep these places when the window is resized.
    PlaceInTwips(drive1_, 120, 120, 1932, 330);
    PlaceInTwips(dir1_, 120, 480, 1932, 1248);
    PlaceInTwips(path_, 120, 1920, 1932, 390);
    PlaceInTwips(file1_, 120, 2400, 1932, 2028);
    PlaceInTwips(dispTitle_, 2220, 240, 1092, 252);
    PlaceInTwips(delAll_, 2160, 900, 1092, 372);
    PlaceInTwips(delOne_, 2160, 1380, 1092, 372);
    PlaceInTwips(appAll_, 2160, 2460, 1092, 372);
    PlaceInTwips(appOne_, 2160, 2940, 1092, 372);
    PlaceInTwips(endButt_, 2160, 3960, 1092, 372);
    // Below the rest, in a row added to the bottom of the window.
    PlaceInTwips(titlesFromFiles_, 120, 4560, 3240, 288);
    FitCaption(dispTitle_);
    FitCaption(titlesFromFiles_);
    placeSelList();
    resize(SizeInTwips(5376, 4980, this));
    move(SizeInTwips(1836, 2892, this).width(), SizeInTwips(1836, 2892, this).height());

    setTabOrder(drive1_, dir1_);
    setTabOrder(dir1_, path_);
    setTabOrder(path_, file1_);
    setTabOrder(file1_, dispTitle_);
    setTabOrder(dispTitle_, delAll_);
    setTabOrder(delAll_, delOne_);
    setTabOrder(delOne_, appAll_);
    setTabOrder(appAll_, appOne_);
    setTabOrder(appOne_, titlesFromFiles_);
    setTabOrder(titlesFromFiles_, endButt_);
    if (list)
        setTabOrder(endButt_, list);

    connect(drive1_, &DriveList::change, this, &FileApp::Drive1_Change);
    connect(dir1_, &DirList::change, this, &FileApp::Dir1_Change);
    connect(path_, &QComboBox::editTextChanged, this, &FileApp::Path_Change);
    connect(path_, &QComboBox::activated, this, &FileApp::Path_Click);
    connect(appOne_, &QPushButton::clicked, this, &FileApp::AppOne_Click);
    connect(appAll_, &QPushButton::clicked, this, &FileApp::AppAll_Click);
    connect(delOne_, &QPushButton::clicked, this, &FileApp::DelOne_Click);
    connect(delAll_, &QPushButton::clicked, this, &FileApp::DelAll_Click);
    connect(endButt_, &QPushButton::clicked, this, &FileApp::EndButt_Click);
    connect(dispTitle_, &QCheckBox::toggled, this, &FileApp::DispTitle_Click);
    connect(titlesFromFiles_, &QCheckBox::toggled, &jukebox_, &Jukebox::setTitlesFromFiles);
    connect(&jukebox_, &Jukebox::modesChanged, this, [this] {
        const QSignalBlocker quiet(titlesFromFiles_);
        titlesFromFiles_->setChecked(jukebox_.titlesFromFiles());
    });
    if (list) {
        namespace ev = component::dispid::rowlux_events;
        component::connectEvents(*list, this, [this](int dispid, const QVariantList& args) {
            if (dispid == ev::DblClick) {
                SelList_DblClick();
            } else if (dispid == ev::MouseUp && args.size() == 4) {
                SelList_MouseUp(component::toI2(args[0]), component::toI2(args[1]),
                                component::toI4(args[2]), component::toI4(args[3]));
            }
        });
    }

    progress_ = std::make_unique<ProgressDialogWork>(this, tr("ファイルを追加しています..."));

    // Files from a file manager are taken by the entry list's view, where the drop place is.
    if (list) {
        const auto views = list->findChildren<QAbstractItemView*>();
        dropView_ = views.isEmpty() ? nullptr : views.constFirst();
        dropTarget_ = dropView_ ? dropView_->viewport() : list;
        dropTarget_->setAcceptDrops(true);
        dropTarget_->installEventFilter(this);
    }

    // The jukebox's list, shown; the editor opens when asked.
    connect(&jukebox_, &Jukebox::editorListReplaced, this, [this](const EditorList& items) {
        SelListClear();
        selList_.AddItemLists(items.texts, items.fontTypes, items.colours);
    });
    connect(&jukebox_, &Jukebox::editorCaptionSet, this, &QWidget::setWindowTitle);
    connect(&jukebox_, &Jukebox::windowRequested, this, [this](WindowRequest which) {
        if (which == WindowRequest::Editor)
            ShowBeside(this, anchor_, Beside::Right);
    });
    connect(&jukebox_, &Jukebox::showTitlesChanged, this, [this](bool on) {
        SetDispTitleBox(on ? 1 : 0);
        RedispList(jukebox_.ShowTitles);
    });
    connect(&jukebox_, &Jukebox::selectEntryRequested, this, [this](qint16 index) {
        SelectEntry(index);
        SelList_DblClick();
    });
    connect(&jukebox_, &Jukebox::entryTitled, this,
            [this](qint16 index) { selList_.SetItemFont(index, 1); });
    // A missing file greyed and slanted; a moved one under its new name.
    connect(&jukebox_, &Jukebox::entryMissing, this, [this](qint16 index) {
        selList_.SetItemColor(index, kMissingColour);
        selList_.SetItemFont(index, qint16(selList_.ItemFont(index) | kItalic));
    });
    connect(&jukebox_, &Jukebox::entryMoved, this, [this](qint16 index, const QString&) {
        selList_.SetList(index, jukebox_.EntryDisplayName(jukebox_.ShowTitles, index));
    });
    connect(&jukebox_, &Jukebox::entryGrouped, this,
            [this](qint16 index, qint16 group) { selList_.SetItemColor(index, group); });
    // Item i is entry i: an entry's item goes just before the entry does.
    connect(&jukebox_, &Jukebox::entryRemoving, this,
            [this](qint16 index) { selList_.RemoveItem(index); });
    connect(&jukebox_, &Jukebox::entriesClearing, this, [this] { selList_.Clear(); });
    connect(&jukebox_, &Jukebox::entryRemoved, this, [this] {
        if (jukebox_.EntryCount == 0)
            setDeleteButtons(false);
    });
    Form_Load();
}

FileApp::~FileApp() = default;

void FileApp::setWorkProgress(std::unique_ptr<WorkProgress> progress) {
    progress_ = std::move(progress);
}

bool FileApp::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

bool FileApp::eventFilter(QObject* watched, QEvent* e) {
    if (watched != dropTarget_)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        if (DroppedFiles(d->mimeData()).isEmpty())
            d->ignore();
        else
            d->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const QStringList files = DroppedFiles(d->mimeData());
        if (files.isEmpty())
            return true;
        d->acceptProposedAction();
        const qint16 at = dropPlace(d->position().toPoint());
        // The drop ends before the work starts: the progress dialog and the messages must
        // not hold the file manager's drag.
        QMetaObject::invokeMethod(
            this, [this, files, at] { addDropped(files, at); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, e);
    }
}

qint16 FileApp::dropPlace(const QPoint& pos) const {
    if (!dropView_)
        return -1;
    const QModelIndex index = dropView_->indexAt(pos);
    if (!index.isValid())
        return -1; // below the items: at the end
    // The lower half of an item puts the files after it.
    const QRect r = dropView_->visualRect(index);
    return qint16(pos.y() > r.center().y() ? index.row() + 1 : index.row());
}

void FileApp::addDropped(const QStringList& files, qint16 at) {
    AddSteps steps;
    steps.shown = [this](qint16 index, const EditorItem& item) {
        return selList_.InsertItem(index, item.text, item.fontType, item.colour) >= 0;
    };
    steps.begin = [this](int total) { progress_->begin(total); };
    steps.step = [this](int done) { return progress_->step(done); };
    steps.end = [this] { progress_->end(); };
    jukebox_.addFilesAt(files, at, steps);
    if (jukebox_.EntryCount > 0)
        setDeleteButtons(true);
}

void FileApp::placeSelList() {
    if (component::Control* list = selList_.control())
        PlaceInTwips(list, 3480, 240, 1752, 4212);
}

void FileApp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The list control takes its window's size when it is first shown; give it its place
    // again, now that it is shown (its height rule snaps it to whole items).
    placeSelList();
}

void FileApp::closeEvent(QCloseEvent* e) {
    // Closing by the frame hides the dialog (it is never destroyed) after the steps of OK; a
    // close of the hidden dialog (the desktop closing every window) does nothing.
    if (isVisible())
        finishEditing();
    e->accept();
}

// ---- Load and Activate ------------------------------------------------------------------

void FileApp::Form_Load() {
    // The picker starts at the process's current directory.
    const QString cwd = QDir::currentPath();
    drive1_->showDriveOf(cwd);
    dir1_->setPath(cwd);
    file1_->setPath(dir1_->path());

    path_->addItem(QStringLiteral("*.MID"));
    path_->addItem(QStringLiteral("*.*"));
    path_->setCurrentIndex(0);
    path_->setEditText(path_->itemText(0)); // runs Path's Change steps

    setDeleteButtons(false);
    const bool checked = jukebox_.ShowTitles != 0;
    dispTitle_->setChecked(checked); // runs the Click steps on a change
    RedispList(jukebox_.ShowTitles);
}

void FileApp::Form_Activate() {
    setDeleteButtons(jukebox_.tableSize() > 0);
}

void FileApp::setDeleteButtons(bool enabled) {
    delOne_->setEnabled(enabled);
    delAll_->setEnabled(enabled);
}

// ---- file picker ------------------------------------------------------------------------

void FileApp::Drive1_Change() {
    if (!dir1_->setPath(drive1_->drive())) {
        // Not readable (no medium, no permission): back to the directory list's drive.
        drive1_->showDriveOf(dir1_->path());
    }
}

void FileApp::Dir1_Change() {
    file1_->setPath(dir1_->path());
    drive1_->showDriveOf(dir1_->path());
}

void FileApp::Path_Change(const QString& text) {
    file1_->setPattern(text);
}

void FileApp::Path_Click(int index) {
    file1_->setPattern(path_->itemText(index));
}

// ---- the entry list ---------------------------------------------------------------------

void FileApp::SelListClear() {
    selList_.Clear();
}

void FileApp::SelListAddItem(const QString& text, qint16 ftype, qint16 color) {
    selList_.AddItem(text, ftype, color);
}

void FileApp::SelectEntry(qint16 index) {
    selList_.SetListIndex(index);
}

void FileApp::SetDispTitleBox(int value) {
    dispTitle_->setChecked(value != 0);
}

void FileApp::RedispList(int flag) {
    const qint16 n = jukebox_.tableSize();
    QList<QString> texts;
    texts.reserve(n);
    for (qint16 i = 0; i < n; ++i)
        texts.append(jukebox_.EntryDisplayName(flag, i));
    selList_.SetLists(texts);
}

void FileApp::DispTitle_Click() {
    const bool on = dispTitle_->isChecked();
    jukebox_.setShowTitles(on); // the main window's menu item follows
}

void FileApp::AppOne_Click() {
    addFiles(false);
}

void FileApp::AppAll_Click() {
    addFiles(true);
}

void FileApp::addFiles(bool all) {
    const QString dir = file1_->path();
    QStringList paths;
    std::vector<int> picked; // the picker's item of each path
    for (int i = 0, n = file1_->listCount(); i < n; ++i) {
        if (!all && !file1_->selected(i))
            continue;
        paths.append(joinPath(dir, file1_->list(i)));
        picked.push_back(i);
    }
    AddSteps steps;
    steps.shown = [this](qint16 index, const EditorItem& item) {
        if (selList_.AddItem(item.text) < 0)
            return false;
        if (item.fontType != 0)
            selList_.SetItemFont(index, 1);
        return true;
    };
    steps.begin = [this](int total) { progress_->begin(total); };
    steps.step = [this](int done) { return progress_->step(done); };
    steps.end = [this] { progress_->end(); };
    // A file added lets go of its selection; a refused one stays selected.
    if (!all)
        steps.added = [this, &picked](int i) {
            file1_->setSelected(picked[std::size_t(i)], false);
        };
    jukebox_.addPickedFiles(paths, steps);
    if (jukebox_.EntryCount > 0)
        setDeleteButtons(true);
}

void FileApp::DelOne_Click() {
    // The selection is taken before the first removal: a list that handed its selection on to
    // a neighbour of a removed item must not make that neighbour go too.
    jukebox_.deleteEntries(selectedItems());
}

std::vector<qint16> FileApp::selectedItems() {
    // From the highest index down, so that removing them in this order keeps the indexes not
    // yet visited valid.
    std::vector<qint16> selected;
    for (qint16 i = qint16(jukebox_.EntryCount - 1); i >= 0; --i) {
        if (selList_.Selected(i))
            selected.push_back(i);
    }
    return selected;
}

void FileApp::DelAll_Click() {
    jukebox_.deleteAllEntries(selList_.ListCount());
    setDeleteButtons(false);
}

void FileApp::SelList_MouseUp(qint16 button, qint16 shift, qint32 x, qint32 y) {
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (!(button & 2))
        return;
    // The list has not yet finished with the release that raised this event, and a list view
    // may still move its selection when it does. What the user pointed at is taken now; the
    // cut and the paste run once the list is done, so its items never change under its feet.
    const bool cut = shift & 1;
    const bool pasteToo = shift & 2;
    std::vector<qint16> cutItems;
    if (cut)
        cutItems = selectedItems();
    // With both keys the paste goes where the list stands after the cut.
    const std::optional<qint16> pasteAt =
        pasteToo && !cut ? std::optional<qint16>(qint16(selList_.ListIndex())) : std::nullopt;
    QMetaObject::invokeMethod(
        this,
        [this, cut, pasteToo, cutItems, pasteAt] {
            if (cut)
                jukebox_.cutEntries(cutItems);
            if (pasteToo)
                paste(pasteAt ? *pasteAt : qint16(selList_.ListIndex()));
        },
        Qt::QueuedConnection);
}

void FileApp::paste(qint16 c) {
    jukebox_.pasteEntry(c, [this](qint16 index, const QString& name) {
        return selList_.InsertItem(index, name, qint16(0), qint16(0)) >= 0;
    });
}

void FileApp::SelList_DblClick() {
    // The entry dialog fills itself for the entry and shows itself when it could.
    jukebox_.requestEntryDialog(qint16(selList_.ListIndex()));
}

// ---- OK and close -----------------------------------------------------------------------

void FileApp::EndButt_Click() {
    hide();
    jukebox_.finishEditing();
}

void FileApp::finishEditing() {
    jukebox_.finishEditing();
}

} // namespace orbelo::app
