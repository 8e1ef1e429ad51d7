/*
 * Backs the editor's three picker lists with the file system. DriveList lists fixed places and
 * mounted media as drives, each with a root path, and sends change() only when the chosen index
 * differs from the last one it reported or showed. DirList shows the chain of folders from "/"
 * down to its directory, then that directory's subfolders. Each item carries its full path, so
 * activating an item moves the list there. FileList lists the plain files of its directory that
 * match a ';'-separated pattern.
 */
#include "FilePicker.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>

namespace orbelo::app {

namespace {

// absolutePath resolves a relative path against the working directory, and cleanPath drops "." and
// ".." and doubled separators: "/home/u/../v/" becomes "/home/v".
QString cleanDir(const QString& path) {
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    return p.isEmpty() ? QStringLiteral("/") : p;
}

// Requiring the separator after the root keeps "/mnt/a" from holding "/mnt/ab". The root "/" holds
// every absolute path.
bool holds(const QString& root, const QString& path) {
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The full path that each DirList item stores beside its indented display text.
constexpr int kPathRole = Qt::UserRole + 1;

} // namespace

QString joinPath(const QString& directory, const QString& name) {
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

// ---- DriveList --------------------------------------------------------------------------

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    // setDrives blocks signals, so filling the list here reports no change.
    setDrives(machineDrives());
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Comparing against last_ keeps a change that was already reported, or shown silently by
        // showDriveOf, from being reported again.
        if (index == last_)
            return;
        last_ = index;
        emit change();
    });
}

// "/" always comes first, and home is added only when it is not "/". Only valid volumes under
// /media, /mnt or /run/media count as media. A volume named "stick" at /media/u/stick is listed as
// "stick (/media/u/stick)". Media are sorted by root, so the order does not depend on mount order.
QList<DriveList::Drive> DriveList::machineDrives() {
    QList<Drive> out;
    out.append({QStringLiteral("/"), QStringLiteral("/")});
    const QString home = cleanDir(QDir::homePath());
    if (home != QLatin1String("/"))
        out.append({home, home});
    QList<Drive> media;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = cleanDir(volume.rootPath());
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/mnt/")) ||
                               root.startsWith(QLatin1String("/run/media/"));
        if (!removable || !volume.isValid())
            continue;
        const QString name = volume.displayName();
        media.append(
            {name == root ? root : name + QStringLiteral(" (") + root + QLatin1Char(')'), root});
    }
    std::sort(media.begin(), media.end(),
              [](const Drive& a, const Drive& b) { return a.root < b.root; });
    out.append(media);
    return out;
}

void DriveList::setDrives(const QList<Drive>& drives) {
    // The blocker silences the currentIndexChanged signals from clear and addItem. last_ is then
    // set to the index the combo box ends on, so the next choice is compared correctly.
    const QSignalBlocker block(this);
    drives_ = drives;
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const Drive& d : drives_)
        addItem(icon, d.label);
    last_ = currentIndex();
}

QString DriveList::drive() const {
    const int i = currentIndex();
    // With nothing chosen (index -1) the result is an empty string.
    return i >= 0 && i < drives_.size() ? drives_[i].root : QString();
}

// The longest holding root wins. With the drives "/" and "/home/u", the path "/home/u/music" is
// held by both, and "/home/u" (7 characters) beats "/" (1). The result is -1 when no root holds
// the path.
int DriveList::indexOfPath(const QString& path) const {
    const QString p = cleanDir(path);
    int best = -1;
    for (int i = 0; i < drives_.size(); ++i) {
        if (holds(drives_[i].root, p) &&
            (best < 0 || drives_[i].root.size() > drives_[best].root.size()))
            best = i;
    }
    return best;
}

void DriveList::setDriveOf(const QString& path) {
    const int i = indexOfPath(path);
    if (i >= 0)
        setCurrentIndex(i);
}

void DriveList::showDriveOf(const QString& path) {
    const int i = indexOfPath(path);
    if (i < 0)
        return;
    const QSignalBlocker block(this);
    setCurrentIndex(i);
    // last_ is set by hand because the blocked handler did not run. Otherwise, after a silent move
    // from 0 to 1, a user choosing 0 would match last_ and go unreported.
    last_ = i;
}

// ---- DirList ----------------------------------------------------------------------------

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // itemActivated (a double click or Enter) moves the list into that item's folder.
    connect(this, &QListWidget::itemActivated, this, &DirList::open);
}

bool DirList::setPath(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString p = cleanDir(path);
    const QFileInfo info(p);
    if (!info.isDir() || !info.isReadable() || !QDir(p).isReadable())
        return false;
    // The path is compared after cleaning, so "/tmp/" and "/tmp" count as the same, and it returns
    // true without refilling or reporting.
    if (p == path_)
        return true;
    path_ = p;
    fill();
    emit change();
    return true;
}

// Refills in place and reports no change, because the path stays the same.
void DirList::refresh() {
    fill();
}

// For path_ "/home/u" the items are "/" (level 0), "home" (level 1) and "u" (level 2, made
// current). Its subfolders follow at level 3, each level indented by two spaces.
void DirList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The way from the root down to the current directory, then its subdirectories, each
    // indented one step deeper than its parent.
    QStringList parts = path_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    int depth = 0;
    auto add = [this](const QIcon& icon, const QString& text, const QString& full, int level) {
        auto* item = new QListWidgetItem(icon, QString(level * 2, QLatin1Char(' ')) + text);
        item->setData(kPathRole, full);
        addItem(item);
        return item;
    };
    QListWidgetItem* current = add(open, QStringLiteral("/"), at, depth);
    for (const QString& part : parts) {
        at = joinPath(at, part);
        current = add(open, part, at, ++depth);
    }
    const QStringList subdirs =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subdirs)
        add(closed, sub, joinPath(path_, sub), depth + 1);
    setCurrentItem(current);
}

// A null item is ignored. An item whose folder cannot be listed leaves the list as it was, because
// setPath refuses it.
void DirList::open(QListWidgetItem* item) {
    if (item)
        setPath(item->data(kPathRole).toString());
}

// ---- FileList ---------------------------------------------------------------------------

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    // Extended selection lets several files be chosen at once.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

// Unlike DirList, this accepts any path without checking that it can be read. The same path does
// not list again.
void FileList::setPath(const QString& path) {
    const QString p = cleanDir(path);
    if (p == path_)
        return;
    path_ = p;
    refresh();
}

void FileList::setPattern(const QString& pattern) {
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    refresh();
}

// The pattern "*.mid; *.MID;;*.*" gives the filters "*.mid", "*.MID" and "*". "*.*" is widened to
// "*" so that names without a dot match too. Until a path is set, the list stays empty.
void FileList::refresh() {
    clear();
    if (path_.isEmpty())
        return;
    QStringList filters;
    for (QString p : pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        filters << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    if (filters.isEmpty())
        filters << QStringLiteral("*"); // no pattern: every file, as "*.*"
    // Without QDir::CaseSensitive the name filters match regardless of case.
    const QStringList names =
        QDir(path_).entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    addItems(names);
}

// An index outside the list gives an empty text here, false from selected, and no effect in
// setSelected.
QString FileList::list(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

bool FileList::selected(int i) const {
    const QListWidgetItem* it = item(i);
    return it && it->isSelected();
}

void FileList::setSelected(int i, bool on) {
    if (QListWidgetItem* it = item(i))
        it->setSelected(on);
}

} // namespace orbelo::app
