/*
 * Wraps a list box in a widget and keeps its own store of each item's text and attribute word
 * (m_texts, m_attrs) in the list box's order, so painting and most getters read from that store.
 * createWindow builds the list box on first show, refills it from the store and hooks its mouse
 * and keyboard events; destroyWindow detaches it and deletes it later. A drag-to-move can leave a
 * pending rebuild in m_rebuild, which settleMove applies; most getters and mutators call it first
 * so they see the final order. Rows are painted by DrawItem through a delegate, with selection and
 * focus drawn by exclusive-or; with no list box the widget paints a framed picture with its name.
 */
#include "orbelo/listctl/RowluxList.h"

#include "ListBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace orbelo::listctl {

RowluxList::RowluxList(QWidget* parent)
    : QWidget(parent), m_backColor(Qt::white), m_foreColor(Qt::black), m_normalCursor(cursor()) {
    // Focus passes on to the list box once createWindow makes it the focus proxy.
    setFocusPolicy(Qt::StrongFocus);
}

RowluxList::~RowluxList() = default;

// ---- window ----

bool RowluxList::hasWindow() const {
    return !m_list.isNull();
}

void RowluxList::createWindow() {
    if (hasWindow())
        return;
    // MultiSelect 1 gives multiple and 2 extended selection; any other value gives single. Style
    // and Sorted are fixed when the list box is made, so later changes to them apply only after
    // recreateWindow.
    const SelectionStyle style = m_multiSelect == 1   ? SelectionStyle::Multiple
                                 : m_multiSelect == 2 ? SelectionStyle::Extended
                                                      : SelectionStyle::Single;
    // The live window lays out and paints with this frozen copy; SetAppearance changes only
    // m_appearance, which the design picture and the height rule read.
    m_windowAppearance = m_appearance;
    auto* list = new ListBox(style, m_sorted, this);
    // Each row is painted whole (inverted when selected), then the focus frame is drawn over it;
    // the row height is asked of the list box.
    list->setItemDelegate(new ListBoxDelegate(
        [this](QPainter& p, int row, const QRect& r, bool selected, bool focus) {
            DrawItem(p, row, DrawAction::Entire, selected, r);
            if (focus)
                DrawItem(p, row, DrawAction::FocusChanged, selected, r);
        },
        [list] { return list->itemHeight(); }, list));
    m_list = list;
    applyColors();
    // The height is measured before the items go back in, so every restored row gets the current
    // font's height.
    list->setItemHeight(MeasureItem());
    // The store survives a remade window: put its items back in their order.
    for (const QString& t : std::as_const(m_texts))
        list->insertString(-1, t);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    setFocusProxy(list);
    // The insertion caret for drag-to-move is a grey strip inside the viewport, so it shares the
    // rows' coordinates; pressSteps gives it its 2-pixel height and it starts hidden.
    m_caret = new QWidget(list->viewport());
    m_caret->setAutoFillBackground(true);
    QPalette pal = m_caret->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    m_caret->setPalette(pal);
    m_caret->hide();
    layoutListBox();
    if (isVisible())
        list->show();
    update();
}

void RowluxList::destroyWindow() {
    // A pending move is applied before the list box goes, so the store holds the final order for
    // the next createWindow.
    settleMove();
    if (!hasWindow())
        return;
    setFocusProxy(nullptr);
    // Deleted later: a handler of one of the list's own events may ask for this.
    ListBox* old = m_list.data();
    // Cleared before the old box is touched, so hasWindow and every m_list check already see no
    // window.
    m_list = nullptr;
    old->removeEventFilter(this);
    old->viewport()->removeEventFilter(this);
    old->hide();
    old->deleteLater();
    m_caret = nullptr;
    // The drag state is reset because the caret and viewport it refers to go with the list box.
    m_pressed = 0;
    m_dragging = 0;
    m_caretItem = -1;
    update();
}

void RowluxList::recreateWindow() {
    destroyWindow();
    createWindow();
}

QWidget* RowluxList::listViewport() const {
    return m_list ? m_list->viewport() : nullptr;
}
QWidget* RowluxList::listView() const {
    return m_list.data();
}

void RowluxList::layoutListBox() {
    if (!m_list)
        return;
    // The inset is the border height, plus the edge height with Appearance 1. With a border of 1
    // and an edge of 2 that is 3, so a 300x200 control holds a 294x194 list box at (3,3).
    const int b = m_borderHeight + (m_windowAppearance == 1 ? m_edgeHeight : 0);
    m_list->setGeometry(rect().adjusted(b, b, -b, -b));
}

void RowluxList::applyColors() {
    if (!m_list)
        return;
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, m_backColor);
    pal.setColor(QPalette::Window, m_backColor);
    pal.setColor(QPalette::Text, m_foreColor);
    m_list->setPalette(pal);
    // The viewport gets the palette too, because the rows are painted there.
    m_list->viewport()->setPalette(pal);
}

void RowluxList::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    createWindow();
}

void RowluxList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutListBox();
}

void RowluxList::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Items keep the height they were measured with; only the control's height follows.
        if (m_integralHeight) {
            // Snaps the current height to the rule for the new font, then tells listeners through
            // heightRuleApplied.
            resize(width(), adjustHeight(height()));
            emit heightRuleApplied();
        }
        repaintList();
    }
}

// ---- helpers ----

void RowluxList::setModified(bool modified) {
    m_modified = modified;
}

void RowluxList::markModified() {
    m_modified = true;
    emit modifiedMarked();
}

void RowluxList::notify(const char* name) {
    // The name is read as Latin-1.
    emit propertyChanged(QString::fromLatin1(name));
}

void RowluxList::repaintList() {
    // With a list box only its viewport needs repainting, as the rows are drawn there; without one
    // the design picture is on this widget.
    if (m_list)
        m_list->viewport()->update();
    else
        update();
}

bool RowluxList::validIndex(int index) const {
    // A pending move is applied first, so the index is checked against the final count; with no
    // list box every index is invalid.
    settleMove();
    return m_list && index >= 0 && index < m_list->count();
}

int RowluxList::textHeight() const {
    return QFontMetrics(font()).height();
}

const QList<QString>& RowluxList::ItemTexts() const {
    // A pending move is applied first, so the caller sees the order after the drag.
    settleMove();
    return m_texts;
}

const QList<quint32>& RowluxList::ItemAttrs() const {
    settleMove();
    return m_attrs;
}

// Applies the rebuild left by MoveSelectedItems. The rebuild counts how many staying items the
// move loop appended and how many moved items it inserted at mpos; this rebuilds that result in
// one pass and replaces the list box content once. It is const because getters call it, and
// changes state through const_cast.
void RowluxList::settleMove() const {
    if (!m_rebuild.active())
        return;
    auto* self = const_cast<RowluxList*>(this);
    // The rebuild is taken out and reset before anything else runs, so a nested call finds it
    // inactive and returns at once.
    const PendingRebuild rb = std::move(self->m_rebuild);
    self->m_rebuild = {};
    // The staying items appended so far, with the moved items inserted so far at mpos (they
    // are the last ones of the moved block, in their old order).
    const auto& staying = *rb.staying;
    const auto& moved = *rb.moved;
    const int total = rb.appended + rb.inserted;
    QList<QString> texts;
    QList<quint32> attrs;
    texts.reserve(total);
    attrs.reserve(total);
    auto put = [&](const MoveRecord& r) {
        texts.append(r.text);
        attrs.append(r.attr);
    };
    // Example: staying A B C, moved X Y, mpos 1, appended 3, inserted 2: before is 1, giving A X Y
    // B C. With inserted 1 only Y, the last moved record, goes to mpos, because the insert loop
    // walks the moved records backwards; with inserted 0 the appended items keep their order.
    const int before = rb.inserted > 0 ? rb.mpos : rb.appended;
    for (int i = 0; i < before; ++i)
        put(staying[std::size_t(i)]);
    for (std::size_t i = moved.size() - std::size_t(rb.inserted); i < moved.size(); ++i)
        put(moved[i]);
    for (int i = before; i < rb.appended; ++i)
        put(staying[std::size_t(i)]);
    if (m_list) {
        // The rows are made anew, so the height follows the current font.
        m_list->setItemHeight(MeasureItem());
        m_list->replaceContent(texts);
    }
    self->m_texts = std::move(texts);
    self->m_attrs = std::move(attrs);
    self->repaintList();
}

// ---- methods ----

short RowluxList::AddItem(const QString& item, const QVariant& ftype, const QVariant& color) {
    settleMove();
    if (!m_list)
        return -1;
    // Font type and colour number go into one attribute word through makeAttr.
    const quint16 f = quint16(OptionalToShort(ftype));
    const quint16 c = quint16(OptionalToShort(color));
    // Only the first item sets the row height from the current font. That is why a font change
    // leaves existing rows at their old height until the list is emptied.
    if (m_list->count() == 0)
        m_list->setItemHeight(MeasureItem());
    // In a sorted list addString picks the position, so the store is inserted at the returned
    // index to stay in step. A negative result is passed back and the store is left alone.
    const int i = m_list->addString(item);
    if (i < 0)
        return short(i);
    m_texts.insert(i, item);
    m_attrs.insert(i, makeAttr(f, c));
    repaintList();
    return short(i);
}

// Adds texts with their finished attribute words and returns how many went in; size mismatch, an
// empty list or no list box adds nothing.
int RowluxList::AddItems(const QList<QString>& texts, const QList<quint32>& attrs) {
    settleMove();
    if (!m_list || texts.size() != attrs.size())
        return 0;
    if (texts.isEmpty())
        return 0;
    if (m_list->count() == 0)
        m_list->setItemHeight(MeasureItem());
    int added = 0;
    if (m_list->isSorted()) {
        // Each item goes to its own sorted place.
        for (qsizetype k = 0; k < texts.size(); ++k) {
            const int i = m_list->addString(texts[k]);
            // Stops at the first failure; the items already added stay.
            if (i < 0)
                break;
            m_texts.insert(i, texts[k]);
            m_attrs.insert(i, attrs[k]);
            ++added;
        }
    } else {
        added = m_list->appendStrings(texts);
        if (added == texts.size() && m_texts.isEmpty()) {
            // An empty list takes the texts shared (copied only if one changes later), as
            // its list box does.
            m_texts = texts;
            m_attrs = attrs;
        } else if (added == texts.size()) {
            m_texts.append(texts);
            m_attrs.append(attrs);
        } else {
            // After a partial append only the items the list box took go into the store, so both
            // hold the same count.
            m_texts.append(texts.first(added));
            m_attrs.append(attrs.first(added));
        }
    }
    repaintList();
    return added;
}

short RowluxList::InsertItem(short index, const QString& item, const QVariant& ftype,
                             const QVariant& color) {
    settleMove();
    if (!m_list)
        return -1;
    const quint16 f = quint16(OptionalToShort(ftype));
    const quint16 c = quint16(OptionalToShort(color));
    // A negative index inserts at the top; an index at or past the end goes through AddItem, which
    // in a sorted list places the item by its text.
    int at = index < 0 ? 0 : index;
    if (at >= m_list->count()) {
        repaintList();
        return AddItem(item, ftype, color);
    }
    const int r = m_list->insertString(at, item);
    if (r < 0)
        return short(r);
    m_texts.insert(at, item);
    m_attrs.insert(at, makeAttr(f, c));
    repaintList();
    return short(r);
}

void RowluxList::RemoveItem(short index) {
    settleMove();
    if (!m_list || m_list->count() == 0)
        return;
    const int n = m_list->count();
    // The index is clamped: negative removes the first item, too large the last. With 3 items,
    // index 9 removes item 2.
    const int at = index < 0 ? 0 : (index >= n ? n - 1 : index);
    m_list->deleteString(at);
    m_texts.removeAt(at);
    m_attrs.removeAt(at);
    m_list->setTopIndex(m_list->getTopIndex());
    markModified();
}

void RowluxList::Clear() {
    if (!m_list)
        return;
    // A pending move is dropped, not applied, since everything is emptied.
    m_rebuild = {};
    m_list->resetContent();
    m_texts.clear();
    m_attrs.clear();
    repaintList();
}

void RowluxList::AddItem1(const QVariant&, QVariant&) {}

void RowluxList::Refresh() {
    settleMove();
    if (m_list)
        m_list->viewport()->repaint();
    repaint();
}

// ---- indexed properties ----

QString RowluxList::List(short index) const {
    return validIndex(index) ? m_texts[index] : QString();
}

void RowluxList::SetList(short index, const QString& text) {
    settleMove();
    if (!validIndex(index))
        return;
    // The current index is saved so the selection can be put back on the same position after the
    // item is remade; the attribute word stays.
    const int current = ListIndex();
    // The list box item is made anew: its data word and selection go.
    m_list->deleteString(index);
    m_list->insertString(index, text);
    m_texts[index] = text;
    if (current == index)
        m_list->setCaretIndex(index);
    SetListIndex(current);
    repaintList();
    markModified();
}

void RowluxList::SetLists(const QList<QString>& texts) {
    settleMove();
    if (!m_list)
        return;
    const int n = m_list->count();
    // The single replace is used only when sizes match and the list is not empty. Otherwise each
    // overlapping item goes through SetList and extra texts are ignored: 3 items and 5 texts
    // replace items 0 to 2.
    if (texts.size() != n || n == 0) {
        for (int k = 0; k < std::min(n, int(texts.size())); ++k)
            SetList(short(k), texts[k]);
        return;
    }
    // As SetList of every item leaves the list: item data and selections gone, the current
    // item current (and selected as SetListIndex selects it), the list scrolled as it was.
    const int current = ListIndex();
    // Saved so that replacing the content does not scroll the list.
    const int top = m_list->getTopIndex();
    m_list->replaceContent(texts);
    m_texts = texts;
    if (current >= 0)
        m_list->setCaretIndex(current);
    SetListIndex(current);
    m_list->setTopIndex(top);
    repaintList();
    markModified();
}

bool RowluxList::Selected(short index) const {
    // Invalid indices read as not selected.
    return validIndex(index) && m_list->getSel(index) > 0;
}

void RowluxList::SetSelected(short index, bool select) {
    if (!validIndex(index))
        return;
    m_list->setSel(select, index);
    markModified();
}

short RowluxList::ItemFont(short index) const {
    return validIndex(index) ? short(fontTypeOf(m_attrs[index])) : 0;
}

void RowluxList::SetItemFont(short index, short fontType) {
    if (!validIndex(index))
        return;
    // Only the font type changes; the colour number is kept.
    m_attrs[index] = makeAttr(quint16(fontType), colorNumberOf(m_attrs[index]));
    repaintList();
    markModified();
}

short RowluxList::ItemColor(short index) const {
    return validIndex(index) ? short(colorNumberOf(m_attrs[index])) : 0;
}

void RowluxList::SetItemColor(short index, short colorNumber) {
    if (validIndex(index)) {
        // Only the colour number changes; the font type is kept.
        m_attrs[index] = makeAttr(fontTypeOf(m_attrs[index]), quint16(colorNumber));
        repaintList();
    }
    markModified();
}

int RowluxList::ItemData(short index) const {
    return validIndex(index) ? m_list->getItemData(index) : 0;
}

void RowluxList::SetItemData(short index, int value) {
    if (!validIndex(index))
        return;
    m_list->setItemData(index, value);
    markModified();
}

// ---- properties ----

void RowluxList::SetSortMode(short value) {
    m_sortMode = value;
    markModified();
}

int RowluxList::ListCount() const {
    return m_list ? m_list->count() : 0;
}

int RowluxList::ListIndex() const {
    settleMove();
    // Reports 0 with no list box.
    return m_list ? m_list->getCurSel() : 0;
}

void RowluxList::SetListIndex(int value) {
    settleMove();
    // Out-of-range values, -1 included, are ignored, so the selection cannot be cleared this way.
    if (!m_list || value < 0 || value >= m_list->count())
        return;
    m_list->setCurSel(value);
    markModified();
}

void RowluxList::SetMultiSelect(short value) {
    if (value == m_multiSelect)
        return;
    // Stored only; the list box keeps its selection style until createWindow reads this again.
    m_multiSelect = value;
    markModified();
    notify("MultiSelect");
}

int RowluxList::SelCount() const {
    settleMove();
    return m_list ? m_list->getSelCount() : 0;
}

void RowluxList::SetSorted(bool value) {
    if (value == m_sorted)
        return;
    m_sorted = value;
    markModified();
    notify("Sorted");
}

int RowluxList::TopIndex() const {
    settleMove();
    return m_list ? m_list->getTopIndex() : 0;
}

void RowluxList::SetTopIndex(int value) {
    settleMove();
    if (!m_list)
        return;
    m_list->setTopIndex(value);
    markModified();
}

void RowluxList::SetListItemMove(bool value) {
    if (value == m_listItemMove)
        return;
    m_listItemMove = value;
    markModified();
    notify("ListItemMove");
}

void RowluxList::SetIntegralHeight(bool value) {
    if (value == m_integralHeight)
        return;
    m_integralHeight = value;
    // Turning the rule on snaps the height at once; turning it off leaves the size as it is.
    if (m_integralHeight) {
        resize(width(), adjustHeight(height()));
        emit heightRuleApplied();
    }
    markModified();
    notify("IntegralHeight");
}

void RowluxList::SetBackColor(const QColor& c) {
    m_backColor = c;
    applyColors();
    repaintList();
}

void RowluxList::SetForeColor(const QColor& c) {
    m_foreColor = c;
    applyColors();
    repaintList();
}

void RowluxList::SetAppearance(short value) {
    m_appearance = value;
    update();
}

// ---- drawing ----

int RowluxList::MeasureItem() const {
    // At least 1 pixel, even if the font reports a height of 0.
    return std::max(1, textHeight());
}

// Selection and focus are drawn by exclusive-or with white, which inverts RGB, so drawing either
// twice restores the pixels. Entire draws the text and inverts it if selected, SelectionChanged
// only inverts, and index -1 draws nothing at all.
void RowluxList::DrawItem(QPainter& painter, int index, DrawAction action, bool selected,
                          const QRect& rect) const {
    if (index == -1)
        return;
    painter.save();
    switch (action) {
    case DrawAction::Entire:
        DrawItemText(painter, index, rect);
        if (selected) {
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(rect, Qt::white);
        }
        break;
    case DrawAction::SelectionChanged:
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(rect, Qt::white);
        break;
    case DrawAction::FocusChanged: {
        // A dotted frame drawn by exclusive-or: drawing it twice removes it.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(Qt::white);
        const QRect& r = rect;
        for (int x = r.left(); x <= r.right(); x += 2) {
            painter.drawPoint(x, r.top());
            // For a one-pixel-high row the bottom row is the top row; it is skipped so no dot is
            // inverted twice and cancelled.
            if (r.bottom() != r.top())
                painter.drawPoint(x, r.bottom());
        }
        // The sides start two below the top and stop above the bottom, so the corner dots are not
        // drawn a second time.
        for (int y = r.top() + 2; y < r.bottom(); y += 2) {
            painter.drawPoint(r.left(), y);
            if (r.right() != r.left())
                painter.drawPoint(r.right(), y);
        }
        break;
    }
    }
    painter.restore();
}

void RowluxList::DrawItemText(QPainter& painter, int index, const QRect& rect) const {
    // An index outside the store draws nothing, not even the background; a following inversion
    // still applies.
    if (index < 0 || index >= m_texts.size())
        return;
    const quint32 attr = m_attrs[index];
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // The row gets BackColor first, so inverting it later gives a known colour.
    painter.fillRect(rect, m_backColor);
    painter.setFont(fontOfType(font(), fontTypeOf(attr)));
    painter.setPen(colorOfNumber(colorNumberOf(attr), m_foreColor));
    // Text starts 4 pixels right of the row's left edge, top aligned on one line; the clip rect
    // still bounds it to the row.
    painter.drawText(
        QRect(rect.left() + 4, rect.top(), std::max(0, rect.width() - 4), rect.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, m_texts[index]);
    painter.restore();
}

void RowluxList::drawDesignPicture(QPainter& painter, const QRect& bounds,
                                   const QColor& ambientBackColor,
                                   const QString& ambientDisplayName) const {
    painter.save();
    painter.fillRect(bounds, ambientBackColor);
    const QRect& r = bounds; // corners are inclusive pixel positions
    // Appearance 1 draws a dark top and left with a white bottom and right; any other value draws
    // a black rectangle.
    if (m_appearance == 1) {
        painter.setPen(QColor(50, 50, 50));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(Qt::white);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    } else {
        painter.setPen(Qt::black);
        // Shrunk by one because a 1-pixel pen's rectangle covers one pixel past the right and
        // bottom.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    const QRect inner = bounds.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, m_backColor);
    painter.setFont(font());
    painter.setPen(m_foreColor);
    painter.setClipRect(inner);
    painter.drawText(inner.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ambientDisplayName);
    painter.restore();
}

void RowluxList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_list) {
        // The parent's window colour serves as the ambient background, or the widget's own when
        // there is no parent; the object name is the text shown.
        const QWidget* host = parentWidget();
        const QColor ambient =
            host ? host->palette().color(QPalette::Window) : palette().color(QPalette::Window);
        drawDesignPicture(p, rect(), ambient, objectName());
        return;
    }
    p.fillRect(rect(), m_backColor);
    // Thin black border, and inside it the sunken 3-D edge with Appearance 1.
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Two sunken rings inside the black border, grey over white outside and dark grey over light
    // grey inside; they fill the 3-pixel inset layoutListBox leaves.
    if (m_windowAppearance == 1) {
        const QRect e1 = rect().adjusted(1, 1, -1, -1);
        const QRect e2 = rect().adjusted(2, 2, -2, -2);
        auto edge = [&p](const QRect& e, const QColor& dark, const QColor& light) {
            p.setPen(dark);
            p.drawLine(e.topLeft(), e.topRight());
            p.drawLine(e.topLeft(), e.bottomLeft());
            p.setPen(light);
            p.drawLine(e.bottomLeft(), e.bottomRight());
            p.drawLine(e.topRight(), e.bottomRight());
        };
        edge(e1, QColor(128, 128, 128), QColor(255, 255, 255));
        edge(e2, QColor(64, 64, 64), QColor(212, 208, 200));
    }
}

int RowluxList::adjustHeight(int proposedHeight) const {
    // With border 1 and edge 2 the rule gives: proposed 100, text height 16, Appearance 1 yields
    // 102, 105 yields 118, Appearance 0 yields 98; with the rule off the proposed height is
    // returned.
    return snapHeight(proposedHeight, m_integralHeight, textHeight(), m_appearance, m_borderHeight,
                      m_edgeHeight);
}

QSize RowluxList::adjustExtent(const QSize& extent) const {
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    // Extents are in 0.01 mm, 2540 to the inch. At 96 dpi a height of 2700 is round(96*2700/2540)
    // = 102 pixels; the width is only converted there and back, so it changes only by rounding.
    const int wPx = int(std::lround(dpiX * extent.width() / 2540.0));
    int hPx = int(std::lround(dpiY * extent.height() / 2540.0));
    hPx = adjustHeight(hPx);
    return QSize(int(std::lround(2540.0 * wPx / dpiX)), int(std::lround(2540.0 * hPx / dpiY)));
}

int RowluxList::CompareItem(int index1, int index2) const {
    settleMove();
    const int n = int(m_texts.size());
    if (index1 < 0 || index1 >= n || index2 < 0 || index2 >= n)
        return -1;
    // Compares UTF-8 bytes and returns -1, 0 or 1; any out-of-range index gives -1.
    const int c = m_texts[index1].toUtf8().compare(m_texts[index2].toUtf8());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace orbelo::listctl
