/*
 * Wraps a RowluxList widget as a component control: the list is a child that fills the control and
 * takes its focus, and the list's move, mouse, key and click signals are re-emitted as the
 * control's events. Nearly every dispatch member forwards one-to-one to the list. The exceptions
 * are that optional arguments are dereferenced and item lists are packed into attribute words
 * first. All sizing goes through applySize, which asks the list for a height under its height
 * rule, resizes the control and lays the list over it; following_ stops the resulting resize and
 * rule notices from re-entering it. DoPropExchange sets exchanging_ so that list changes made
 * while loading neither mark the control modified nor raise OnChanged.
 */
#include "CRowluxCtrl.h"

#include "orbelo/component/DialogUnits.h"
#include "orbelo/component/Factory.h"
#include "orbelo/listctl/RowluxList.h"

#include <QDialog>
#include <QEvent>
#include <QResizeEvent>

namespace orbelo::rowlux {

namespace {

// A toolbox picture: a list with a bold and a coloured item, in 16-colour palette colours.
const char* const kPicture[] = {
    "16 15 5 1",        ". c #C0C0C0",      "# c #000000",      "w c #FFFFFF",
    "r c #800000",      "b c #000080",      "################", "#wwwwwwwwwwwww#.",
    "#w#########ww#w.", "#wwwwwwwwwwww#w.", "#wbbbbbbbbbww#w.", "#wwwwwwwwwwww#w.",
    "#wrrrrrrrwwww#w.", "#wwwwwwwwwwww#w.", "#w#######wwww#w.", "#wwwwwwwwwwww#w.",
    "#wbbbbbbbbbww#w.", "#wwwwwwwwwwww#w.", "#w#########ww#w.", "#wwwwwwwwwwwww#.",
    "################",
};

// An optional argument for the list: a by-reference value is followed here.
QVariant optionalArg(const QVariant& v) {
    return component::deref(v);
}

} // namespace

// Builds a new pixmap from the XPM rows on each call; both the toolbox picture and the about box
// icon use it.
QPixmap rowluxPicture() {
    return QPixmap(kPicture);
}

// The list is created with the control as its Qt parent, so it is deleted with the control and the
// defaulted destructor needs no body.
CRowluxCtrl::CRowluxCtrl(QWidget* parent) : Control(parent), list_(new listctl::RowluxList(this)) {
    setObjectName(QStringLiteral("Rowlux"));
    // Of these, BackColor, ForeColor, Appearance and Font are passed on to the list by
    // stockPropertyChanged; Enabled has no case there.
    setStockProperties(component::kStockFont | component::kStockBackColor |
                       component::kStockForeColor | component::kStockAppearance |
                       component::kStockEnabled);
    // Initial geometry only; every later size is set by applySize.
    list_->setGeometry(rect());
    // Focus given to the control goes to the list, which is the widget that raises the key events.
    setFocusProxy(list_);

    // The widget raises the events; the control passes them on as its own.
    connect(list_, &listctl::RowluxList::MoveListStart, this, &CRowluxCtrl::MoveListStart);
    connect(list_, &listctl::RowluxList::MoveListAppend, this, &CRowluxCtrl::MoveListAppend);
    connect(list_, &listctl::RowluxList::MoveListInsert, this, &CRowluxCtrl::MoveListInsert);
    connect(list_, &listctl::RowluxList::MoveListRemove, this, &CRowluxCtrl::MoveListRemove);
    // The stock events are wired to Control's own signals rather than new ones, so they keep the
    // stock DISPIDs listed in the event table.
    connect(list_, &listctl::RowluxList::Click, this, &Control::Click);
    connect(list_, &listctl::RowluxList::DblClick, this, &Control::DblClick);
    connect(list_, &listctl::RowluxList::MouseDown, this, &Control::MouseDown);
    connect(list_, &listctl::RowluxList::MouseUp, this, &Control::MouseUp);
    connect(list_, &listctl::RowluxList::MouseMove, this, &Control::MouseMove);
    connect(list_, &listctl::RowluxList::KeyDown, this, &Control::KeyDown);
    connect(list_, &listctl::RowluxList::KeyUp, this, &Control::KeyUp);
    connect(list_, &listctl::RowluxList::KeyPress, this, &Control::KeyPress);

    // The name the form gives the control is the one a design view shows.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        list_->setObjectName(name);
        list_->update();
    });

    // The list applied its height rule again: the control takes its own size by the rule.
    connect(list_, &listctl::RowluxList::heightRuleApplied, this, [this] {
        // following_ is true only while applySize is resizing, so a rule notice raised during that
        // resize does not call applySize again.
        if (!following_)
            applySize(size());
    });

    // Modified marks and property notices of the list are the control's.
    connect(list_, &listctl::RowluxList::modifiedMarked, this, [this] {
        // exchanging_ is true only inside DoPropExchange, so values set while loading do not mark
        // the control modified.
        if (!exchanging_)
            setModifiedFlag(true);
    });
    connect(list_, &listctl::RowluxList::propertyChanged, this, [this](const QString& name) {
        // Only names that have a member in the dispatch table raise OnChanged; a list property
        // with no dispatch member is dropped here without notice.
        const component::DispatchMember* m = dispatchTable().findByName(name);
        if (m && !exchanging_)
            emit OnChanged(m->dispid);
    });
}

CRowluxCtrl::~CRowluxCtrl() = default;

// The order matters: the font page must come second, and a test opens it by index 1.
QStringList CRowluxCtrl::propertyPageIds() const {
    return {QString::fromLatin1(kRowluxPropPageClsid),
            QString::fromLatin1(component::kStdFontPageClsid)};
}

// Runs for both save and load. The current list values are copied into locals, each is exchanged
// under its name, and only when loading are the locals written back to the list.
void CRowluxCtrl::DoPropExchange(component::PropExchange& px) {
    exchanging_ = true;
    // Version 1.0 is saved as _Version 0x10000, i.e. (1 << 16) | 0.
    px.exchangeVersion(1, 0);
    // The framework block is exchanged first, so the bag holds _Version, the extent and the stock
    // properties before the list properties.
    exchangeFrameworkBlock(px);

    // The booleans are kept as 0 or 1 in 16-bit values, so every list property is stored as a
    // qint16.
    qint16 multiSelect = list_->MultiSelect();
    qint16 sorted = list_->Sorted() ? 1 : 0;
    qint16 itemMove = list_->ListItemMove() ? 1 : 0;
    qint16 sortMode = list_->SortMode();
    qint16 integral = list_->IntegralHeight() ? 1 : 0;
    px.exchange(QStringLiteral("MultiSelect"), multiSelect, 0);
    px.exchange(QStringLiteral("Sorted"), sorted, 0);
    px.exchange(QStringLiteral("ListItemMove"), itemMove, 0);
    px.exchange(QStringLiteral("SortMode"), sortMode, 0);
    // The last argument is the default: 1 for IntegralHeight and 0 for the rest, which are the
    // values a new control saves.
    px.exchange(QStringLiteral("IntegralHeight"), integral, 1);
    if (px.isLoading()) {
        list_->SetMultiSelect(multiSelect);
        list_->SetSorted(sorted != 0);
        list_->SetListItemMove(itemMove != 0);
        list_->SetSortMode(sortMode);
        list_->SetIntegralHeight(integral != 0);
        // Clears any modified mark the setters above left on the list, so a freshly loaded control
        // starts unmodified.
        list_->setModified(false);
        // Without this step a loaded control keeps the height it was snapped to under the default
        // property values.
        applySize(size()); // the extent came before the properties its rule depends on
    }
    exchanging_ = false;
}

// Only the caption, text and icon are set here; the dialog size and the button layout come from
// makeAboutBox.
QDialog* CRowluxCtrl::createAboutBox(QWidget* parent) {
    component::AboutBoxLayout layout;
    layout.caption = QStringLiteral("About Rowlux Control");
    layout.text = QStringLiteral("Rowlux Control, Version 1.02");
    layout.icon = QIcon(rowluxPicture());
    return component::makeAboutBox(layout, parent);
}

// Only the list has a window; designModeChanged also destroys it and creates it again.
void CRowluxCtrl::createWindow() {
    list_->createWindow();
}

// Gives a property browser its texts for a DISPID. Any other DISPID gets an empty list, and the
// tests then show the plain number, e.g. MultiSelect 5 as "5". The MultiSelect texts are not the
// same as the property page's combo items, and the tests check each set as it stands.
QList<component::Control::PredefinedValue> CRowluxCtrl::predefinedValues(int dispid) const {
    if (dispid == component::dispid::rowlux::MultiSelect)
        return {{QStringLiteral("0 - なし"), 0},
                {QStringLiteral("1 - 複数選択"), 1},
                {QStringLiteral("2 - 拡張複数選択"), 2}};
    if (dispid == component::DISPID_APPEARANCE)
        return {{QStringLiteral("0 - ﾌﾗｯﾄ"), 0}, {QStringLiteral("1 - 3D"), 1}};
    return {};
}

// Copies each stock value the base class holds into the list; colours go through translateColor
// before the list receives them. Enabled and every other DISPID fall through to default and need
// no action here.
void CRowluxCtrl::stockPropertyChanged(int dispid) {
    switch (dispid) {
    case component::DISPID_BACKCOLOR:
        list_->SetBackColor(component::translateColor(BackColor()));
        break;
    case component::DISPID_FORECOLOR:
        list_->SetForeColor(component::translateColor(ForeColor()));
        break;
    case component::DISPID_APPEARANCE:
        list_->SetAppearance(Appearance());
        break;
    case component::DISPID_FONT:
        list_->setFont(font());
        break;
    default:
        break;
    }
}

void CRowluxCtrl::designModeChanged() {
    // A design view shows the picture of the control without a window, with the name the
    // form gives the control.
    list_->setObjectName(objectName());
    // The object name is copied before the branch, so it is set whichever branch runs.
    if (designMode())
        list_->destroyWindow();
    else
        list_->createWindow();
}

// A size proposed by the container goes through the same rule. For example, 3175 x 2646 HIMETRIC
// (120 x 100 px) keeps its width but comes back with a different height while IntegralHeight is
// on.
void CRowluxCtrl::takeProposedSize(const QSize& pixels) {
    applySize(pixels);
}

// The width passes through unchanged; only the height is replaced by the list's adjustHeight.
// following_ brackets both the resize and setGeometry, so neither resizeEvent nor
// heightRuleApplied re-enters this method.
void CRowluxCtrl::applySize(QSize pixels) {
    // Done here rather than on resize events: a control on a hidden form gets none until the
    // form is shown, and must answer and keep its snapped size before that.
    pixels.setHeight(list_->adjustHeight(pixels.height()));
    following_ = true;
    resize(pixels);
    // The list's geometry is always the control's full rect at the origin; the sizing tests check
    // that the two are equal.
    list_->setGeometry(QRect(QPoint(0, 0), pixels));
    following_ = false;
}

void CRowluxCtrl::resizeEvent(QResizeEvent* event) {
    // The base handling runs first. A re-snap follows only for resizes that applySize did not
    // start itself.
    Control::resizeEvent(event);
    // A container that resized the control directly: the same rule.
    if (!following_)
        applySize(size());
}

// From here on, the accessors pass calls to the list unchanged, and bad indexes are handled by the
// list. For example, the tests read List(9) on a four-item list as an empty string.
qint16 CRowluxCtrl::SortMode() const {
    return list_->SortMode();
}
void CRowluxCtrl::SetSortMode(qint16 v) {
    list_->SetSortMode(v);
}
qint32 CRowluxCtrl::ListCount() const {
    return list_->ListCount();
}
qint32 CRowluxCtrl::ListIndex() const {
    return list_->ListIndex();
}
void CRowluxCtrl::SetListIndex(qint32 v) {
    list_->SetListIndex(v);
}
qint16 CRowluxCtrl::MultiSelect() const {
    return list_->MultiSelect();
}
void CRowluxCtrl::SetMultiSelect(qint16 v) {
    list_->SetMultiSelect(v);
}
qint32 CRowluxCtrl::SelCount() const {
    return list_->SelCount();
}
bool CRowluxCtrl::Sorted() const {
    return list_->Sorted();
}
void CRowluxCtrl::SetSorted(bool v) {
    list_->SetSorted(v);
}
qint32 CRowluxCtrl::TopIndex() const {
    return list_->TopIndex();
}
void CRowluxCtrl::SetTopIndex(qint32 v) {
    list_->SetTopIndex(v);
}
bool CRowluxCtrl::ListItemMove() const {
    return list_->ListItemMove();
}
void CRowluxCtrl::SetListItemMove(bool v) {
    list_->SetListItemMove(v);
}
bool CRowluxCtrl::IntegralHeight() const {
    return list_->IntegralHeight();
}
void CRowluxCtrl::SetIntegralHeight(bool v) {
    list_->SetIntegralHeight(v);
}

// Both optional arguments are dereferenced before the list sees them. The tests then see a string
// font type treated as omitted and 65537 used as its low 16 bits, 1.
qint16 CRowluxCtrl::AddItem(const QString& item, const QVariant& ftype, const QVariant& color) {
    return list_->AddItem(item, optionalArg(ftype), optionalArg(color));
}
// Packs each item's font type and colour, each cut to 16 bits, into one 32-bit attribute with
// makeAttr. All texts are then added in one list call, whose result is returned.
qint32 CRowluxCtrl::AddItems(const component::RowluxItems& items) {
    QList<QString> texts;
    QList<quint32> attrs;
    texts.reserve(items.size());
    attrs.reserve(items.size());
    for (const component::RowluxItem& item : items) {
        texts.append(item.text);
        attrs.append(listctl::makeAttr(quint16(item.fontType), quint16(item.colour)));
    }
    return list_->AddItems(texts, attrs);
}
// The three lists must be the same length: 3 texts with 2 colours add nothing and return 0.
qint32 CRowluxCtrl::AddItemLists(const QList<QString>& texts, const QList<qint16>& fontTypes,
                                 const QList<qint16>& colours) {
    if (fontTypes.size() != texts.size() || colours.size() != texts.size())
        return 0;
    QList<quint32> attrs;
    attrs.reserve(texts.size());
    for (qsizetype k = 0; k < texts.size(); ++k)
        attrs.append(listctl::makeAttr(quint16(fontTypes[k]), quint16(colours[k])));
    return list_->AddItems(texts, attrs);
}
void CRowluxCtrl::SetLists(const QList<QString>& texts) {
    list_->SetLists(texts);
}
void CRowluxCtrl::RemoveItem(qint16 index) {
    list_->RemoveItem(index);
}
void CRowluxCtrl::Clear() {
    list_->Clear();
}
qint16 CRowluxCtrl::InsertItem(qint16 index, const QString& item, const QVariant& ftype,
                               const QVariant& color) {
    return list_->InsertItem(index, item, optionalArg(ftype), optionalArg(color));
}
// pp1 is passed to the list by reference; the tests see both it and the list left unchanged.
void CRowluxCtrl::AddItem1(const QVariant& p1, QVariant& pp1) {
    list_->AddItem1(p1, pp1);
}
QString CRowluxCtrl::List(qint16 index) const {
    return list_->List(index);
}
void CRowluxCtrl::SetList(qint16 index, const QString& text) {
    list_->SetList(index, text);
}
bool CRowluxCtrl::Selected(qint16 index) const {
    return list_->Selected(index);
}
void CRowluxCtrl::SetSelected(qint16 index, bool v) {
    list_->SetSelected(index, v);
}
qint16 CRowluxCtrl::ItemFont(qint16 index) const {
    return list_->ItemFont(index);
}
void CRowluxCtrl::SetItemFont(qint16 index, qint16 v) {
    list_->SetItemFont(index, v);
}
qint16 CRowluxCtrl::ItemColor(qint16 index) const {
    return list_->ItemColor(index);
}
void CRowluxCtrl::SetItemColor(qint16 index, qint16 v) {
    list_->SetItemColor(index, v);
}
qint32 CRowluxCtrl::ItemData(qint16 index) const {
    return list_->ItemData(index);
}
void CRowluxCtrl::SetItemData(qint16 index, qint32 v) {
    list_->SetItemData(index, v);
}
void CRowluxCtrl::Refresh() {
    list_->Refresh();
}
// Goes through the base class; the tests see this open the createAboutBox dialog modally.
void CRowluxCtrl::AboutBox() {
    Control::AboutBox();
}

} // namespace orbelo::rowlux
