/*
 * Wraps a playtable::PlayTable as a component control. Each _DTunestak member converts between
 * Qt's Unicode strings and the core's bytes: toBytes writes UTF-8, and fromBytes decodes stored
 * bytes, with non-UTF-8 bytes decoded as CP932. The member then forwards to the table and returns
 * its result code unchanged, 0 for success or a negative Result. Property setters also call
 * boundPropertyChanged with the member's DISPID. DoPropExchange persists the eight File*
 * properties and, on load, hands them to the table through loadProperties instead of the setters.
 * The widget only shows a fixed picture, whose size it forces at construction, after every
 * property exchange and on every resize.
 */
#include "CTunestakCtrl.h"

#include "orbelo/component/DialogUnits.h"
#include "orbelo/playtable/Text.h"

#include <QDialog>
#include <QPainter>
#include <QResizeEvent>

namespace orbelo::tunestak {

namespace {

// User text is stored as UTF-8 bytes.
std::string toBytes(const QString& s) {
    // Qt's UTF-8 encoding, passed to the core as it is, so text set through this class reads back
    // through fromBytes' UTF-8 branch.
    return s.toUtf8().toStdString();
}

// Stored bytes (UTF-8, or CP932 from older files) as Unicode text.
QString fromBytes(std::string_view bytes) {
    // Valid UTF-8 is decoded by Qt straight from the view. Anything else goes through decodeText,
    // which returns UTF-8 with unmappable CP932 bytes as U+FFFD. This branch spares the
    // intermediate std::string for the common case.
    if (playtable::isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString::fromStdString(playtable::decodeText(bytes));
}

} // namespace

// The table gets kDefaultSeed, the same seed Rand15 uses when given none.
CTunestakCtrl::CTunestakCtrl(QWidget* parent)
    : Control(parent), table_(playtable::kDefaultSeed), picture_(tunestakPicture()) {
    setObjectName(QStringLiteral("Tunestak"));
    // Minimum and maximum become equal, so layouts cannot resize the control.
    setFixedSize(picture_.size());
    // Control's design mode makes it visible again, as the design-time test checks.
    setVisible(false); // no user interface in a running program
}

CTunestakCtrl::~CTunestakCtrl() = default;

QStringList CTunestakCtrl::propertyPageIds() const {
    return {QString::fromLatin1(kTunestakPropPageClsid)};
}

void CTunestakCtrl::DoPropExchange(component::PropExchange& px) {
    // Version 1.0 is stored as _Version, which the test reads as 0x10000. The version and the
    // framework block (the extents) come first, and the property names follow in the order of the
    // exchange calls below.
    px.exchangeVersion(1, 0);
    exchangeFrameworkBlock(px);

    // The current values are read into locals first, so the same exchange calls write them when
    // saving and overwrite them when loading. Each call names the property and passes a default.
    const playtable::Properties& cur = table_.properties();
    QString base = fromBytes(cur.FileBase);
    QString path = fromBytes(cur.FilePath);
    QString title = fromBytes(cur.FileTitle);
    qint32 flag = cur.FileFlag;
    qint16 group = cur.FileGroup;
    qint16 priority = cur.FilePriority;
    qint16 index = cur.FileIndex;
    qint16 mode = cur.FileMode;
    px.exchange(QStringLiteral("FileBase"), base, QString());
    px.exchange(QStringLiteral("FilePath"), path, QString());
    px.exchange(QStringLiteral("FileTitle"), title, QString());
    px.exchange(QStringLiteral("FileFlag"), flag, 0);
    px.exchange(QStringLiteral("FileGroup"), group, 0);
    px.exchange(QStringLiteral("FilePriority"), priority, 0);
    px.exchange(QStringLiteral("FileIndex"), index, 0);
    px.exchange(QStringLiteral("FileMode"), mode, 0);

    // The setters are bypassed on load, so loading fires no boundPropertyChanged. The test sees a
    // freshly loaded control as not modified, and it sees FileGroup 5 while the written play group
    // stays 0.
    if (px.isLoading()) {
        // Stored values only: the play state's group and priority limit stay as they are.
        playtable::Properties p;
        p.FileBase = toBytes(base);
        p.FilePath = toBytes(path);
        p.FileTitle = toBytes(title);
        p.FileFlag = flag;
        p.FileGroup = group;
        p.FilePriority = priority;
        p.FileIndex = index;
        p.FileMode = mode;
        // The filled Properties is moved in whole, byte strings included.
        table_.loadProperties(std::move(p));
    }
    // The picture decides the size, whatever extent was stored.
    setFixedSize(picture_.size());
}

// The icon comes from the same picture as the toolbox. The caller gets the dialog, which the tests
// hold in a unique_ptr.
QDialog* CTunestakCtrl::createAboutBox(QWidget* parent) {
    component::AboutBoxLayout layout;
    layout.caption = QStringLiteral("About Tunestak Control");
    layout.text = QStringLiteral("Tunestak Control, Version 1.0");
    layout.icon = QIcon(picture_);
    return component::makeAboutBox(layout, parent);
}

// _DTunestak. Texts are Unicode here and UTF-8 bytes in the core.

QString CTunestakCtrl::FileBase() const {
    // The getters decode what the table holds now, which after a file read may be CP932 bytes.
    return fromBytes(table_.FileBase());
}
QString CTunestakCtrl::FilePath() const {
    return fromBytes(table_.FilePath());
}
QString CTunestakCtrl::FileTitle() const {
    return fromBytes(table_.FileTitle());
}
qint32 CTunestakCtrl::FileFlag() const {
    return table_.FileFlag();
}
qint16 CTunestakCtrl::FileGroup() const {
    return table_.FileGroup();
}
qint16 CTunestakCtrl::FilePriority() const {
    return table_.FilePriority();
}
qint16 CTunestakCtrl::FileIndex() const {
    return table_.FileIndex();
}
qint16 CTunestakCtrl::FileMode() const {
    return table_.FileMode();
}

void CTunestakCtrl::SetFileBase(const QString& v) {
    // The value is stored before the notification, so a listener that reads the property on the
    // change sees the new text. 1 is this property's DISPID.
    table_.SetFileBase(toBytes(v));
    boundPropertyChanged(1);
}
void CTunestakCtrl::SetFilePath(const QString& v) {
    table_.SetFilePath(toBytes(v));
    boundPropertyChanged(2);
}
void CTunestakCtrl::SetFileFlag(qint32 v) {
    table_.SetFileFlag(v);
    boundPropertyChanged(3);
}
void CTunestakCtrl::SetFileGroup(qint16 v) {
    table_.SetFileGroup(v);
    boundPropertyChanged(4);
}
void CTunestakCtrl::SetFilePriority(qint16 v) {
    table_.SetFilePriority(v);
    boundPropertyChanged(5);
}
void CTunestakCtrl::SetFileIndex(qint16 v) {
    table_.SetFileIndex(v);
    boundPropertyChanged(6);
}
// FileTitle's DISPID is 7, after FileIndex (6), not next to the other strings, because the numbers
// follow the interface's order.
void CTunestakCtrl::SetFileTitle(const QString& v) {
    table_.SetFileTitle(toBytes(v));
    boundPropertyChanged(7);
}
void CTunestakCtrl::SetFileMode(qint16 v) {
    table_.SetFileMode(v);
    boundPropertyChanged(8);
}

qint16 CTunestakCtrl::AddFile(const QString& file, qint32 flag, qint16 pri, qint16 grp) {
    // Returns the table's code. The test adds "C:\曲\歌.MID" to an empty table and gets 0.
    return table_.AddFile(toBytes(file), flag, pri, grp);
}

qint16 CTunestakCtrl::SetPath(qint16 idx, const QString& file) {
    return table_.SetPath(idx, toBytes(file));
}

component::TunestakEntries CTunestakCtrl::EntryList() {
    const playtable::CEntryArray& entries = table_.entries();
    component::TunestakEntries list;
    list.reserve(qsizetype(entries.size()));
    // Each entry is a record of its own in memory, seldom still in the cache: the records a
    // few places on are asked for ahead, their start (the path) and their title's start.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The bound check keeps at() inside the array. With 10 entries, only i = 0 and 1 prefetch,
        // reaching entries 8 and 9.
        if (i + kAhead < entries.size()) {
            const playtable::CPlayEntry& ahead = entries.at(i + kAhead);
            // __builtin_prefetch is only a hint: it reads nothing and never faults.
            __builtin_prefetch(ahead.file.data());
            __builtin_prefetch(ahead.title.data());
        }
        const playtable::CPlayEntry& e = entries.at(i);
        const std::string_view path = e.fileText();
        // The path checked once: a file name that ends a UTF-8 path is UTF-8 itself.
        const bool utf8 = playtable::isValidUtf8(path);
        // The name is a view into the entry's own bytes from the offset NameStart returns. It is
        // decoded before the loop moves on.
        const std::string_view name = path.substr(playtable::PlayTable::NameStart(path, utf8));
        // The fields are a leading 0, the file name without its directory, whether the entry has a
        // title, and the entry's flag, priority and group.
        list.append({0,
                     utf8 ? QString::fromUtf8(name.data(), qsizetype(name.size()))
                          : QString::fromStdString(playtable::decodeText(name)),
                     !e.titleText().empty(), e.flag, e.pri, e.grp});
    }
    return list;
}

qint16 CTunestakCtrl::Insert(qint16 index) {
    // Returns the table's codes as values: with nothing cut, Insert gives -5 (kCutEmpty), and
    // Delete(5) on one entry gives -20 (kBadIndex).
    return table_.Insert(index);
}
qint16 CTunestakCtrl::Delete(qint16 idx) {
    return table_.Delete(idx);
}
qint16 CTunestakCtrl::Cut(qint16 idx) {
    return table_.Cut(idx);
}
qint16 CTunestakCtrl::CutFlush(qint16 idx) {
    return table_.CutFlush(idx);
}
qint16 CTunestakCtrl::GetPath(qint16 idx) {
    return table_.GetPath(idx);
}
qint16 CTunestakCtrl::GetFile(qint16 idx) {
    // Results come back through the File* properties. After GetFile(0) on "C:\曲\歌.MID" the test
    // reads FileBase "歌.MID" and FilePath "C:\曲\".
    return table_.GetFile(idx);
}
qint16 CTunestakCtrl::GetInfo(qint16 idx) {
    return table_.GetInfo(idx);
}
qint16 CTunestakCtrl::SetInfo(qint16 idx, qint32 flag, qint16 pri, qint16 grp) {
    return table_.SetInfo(idx, flag, pri, grp);
}
qint16 CTunestakCtrl::GetSize() {
    return table_.GetSize();
}

qint16 CTunestakCtrl::SetTitle(qint16 idx, const QString& title) {
    return table_.SetTitle(idx, toBytes(title));
}

qint16 CTunestakCtrl::DeleteAll() {
    return table_.DeleteAll();
}

QString CTunestakCtrl::Path2Base(const QString& fullPath) {
    // Uses no table state. "D:\a\ｂ.mid" goes to bytes and back as "ｂ.mid".
    return fromBytes(playtable::PlayTable::Path2Base(toBytes(fullPath)));
}

qint16 CTunestakCtrl::ResetPlayMode() {
    return table_.ResetPlayMode();
}
qint16 CTunestakCtrl::SetPlayMode(qint16 mode, qint16 pri, qint16 grp) {
    return table_.SetPlayMode(mode, pri, grp);
}
qint16 CTunestakCtrl::GetPlayIndex(qint16 next) {
    return table_.GetPlayIndex(next);
}
qint16 CTunestakCtrl::GetPlayFname(qint16 next) {
    return table_.GetPlayFname(next);
}

// File names are the system's: local 8-bit encoding (UTF-8 on this system).
qint16 CTunestakCtrl::Read(const QString& fname) {
    // toLocal8Bit gives the system's file-name encoding, not the UTF-8 used for stored text.
    return table_.Read(fname.toLocal8Bit().toStdString());
}

qint16 CTunestakCtrl::ReadWhole(const QString& fname, bool& taken,
                                component::TunestakFileStamp& stamp) {
    playtable::FileStamp took;
    const qint16 r = table_.ReadWhole(fname.toLocal8Bit().toStdString(), &taken, &took);
    // The stamp is copied field by field from the core's FileStamp, whatever r is.
    stamp = {took.size, took.mtimeNs, took.device, took.inode, took.hash};
    return r;
}

qint16 CTunestakCtrl::Write(const QString& fname) {
    return table_.Write(fname.toLocal8Bit().toStdString());
}

void CTunestakCtrl::AboutBox() {
    Control::AboutBox();
}

void CTunestakCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The widget is held at the picture's size, so the pixmap fills rect() without scaling.
    p.drawPixmap(rect(), picture_);
}

void CTunestakCtrl::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    // Any other size is answered by resizing back and repainting. In the design-time test,
    // resize(100, 60) ends at 20 x 20.
    if (event->size() != picture_.size()) {
        resize(picture_.size());
        update();
    }
}

// The "General" page builds no child widgets, and the test finds it has none.
CTunestakPropPage::CTunestakPropPage(QWidget* parent) : PropertyPage(parent) {
    setObjectName(QStringLiteral("TunestakPropPage"));
    setWindowTitle(QStringLiteral("General"));
}

} // namespace orbelo::tunestak
