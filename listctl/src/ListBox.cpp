/*
 * Implements the list box as a model, a delegate and a view. The model stores texts and one data
 * word per item, and it announces single appends to the view lazily. The delegate hands each row's
 * painting and a fixed height to the owner's hooks. The list box maps list box requests onto the
 * view's selection model and scroll bar. Requests that touch rows, selection or scrolling call
 * flush first: rowCount reports only announced rows, so model indexes past them would be invalid.
 */
#include "ListBox.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace orbelo::listctl {

// ---- model ----

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    // The view sees only rows already passed through beginInsertRows, never appends still pending.
    return parent.isValid() ? 0 : m_announced;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    // Every role other than display and accessible text yields an empty variant.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_texts[index.row()];
    return {};
}

void ListBoxModel::append(const QString& text) {
    m_texts.append(text);
    m_data.append(0);
    // Only one flush is queued however many appends arrive before the event loop runs, because
    // flush clears the flag.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &ListBoxModel::flush, Qt::QueuedConnection);
    }
}

void ListBoxModel::appendAll(const QList<QString>& texts) {
    if (texts.isEmpty())
        return;
    // Pending single appends are announced first, so the batch starts exactly at the announced
    // count.
    flush();
    // With 3 items and 2 texts, the announced rows are 3 to 4.
    beginInsertRows({}, count(), count() + int(texts.size()) - 1);
    // An empty list shares the texts (copied only if one is changed later).
    if (m_texts.isEmpty())
        m_texts = texts;
    else
        m_texts.append(texts);
    // Rows that are new get item data 0, and existing words are kept.
    m_data.resize(m_texts.size(), 0);
    m_announced = count();
    endInsertRows();
}

void ListBoxModel::flush() {
    m_flushQueued = false;
    // When nothing is pending, for example after another change already flushed, this does
    // nothing.
    if (m_announced >= count())
        return;
    // Announces every pending row in one notice: 100 appends onto an empty list give rows 0 to 99.
    beginInsertRows({}, m_announced, count() - 1);
    m_announced = count();
    endInsertRows();
}

void ListBoxModel::insert(int i, const QString& text) {
    // Without the flush, the pending rows and the inserted one would be announced at wrong
    // positions.
    flush();
    beginInsertRows({}, i, i);
    m_texts.insert(i, text);
    m_data.insert(i, 0);
    m_announced = count();
    endInsertRows();
}

void ListBoxModel::replaceAll(const QList<QString>& texts) {
    // A reset also drops any pending announcement, because m_announced is set to the new count.
    beginResetModel();
    m_texts = texts;
    m_data = QList<qint32>(texts.size(), 0);
    m_announced = count();
    endResetModel();
}

void ListBoxModel::remove(int i) {
    flush();
    beginRemoveRows({}, i, i);
    m_texts.removeAt(i);
    m_data.removeAt(i);
    m_announced = count();
    endRemoveRows();
}

void ListBoxModel::clear() {
    beginResetModel();
    m_texts.clear();
    m_data.clear();
    m_announced = 0;
    endResetModel();
}

// ---- delegate ----

void ListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool focus = option.state & QStyle::State_HasFocus;
    // The owner's hook draws the whole row, and the option's palette and text are not used.
    m_draw(*painter, index.row(), option.rect, selected, focus);
}

QSize ListBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Width 0: the view stretches every item over its whole width, as a list box does.
    return QSize(0, m_height());
}

// ---- list box ----

ListBox::ListBox(SelectionStyle style, bool sorted, QWidget* parent)
    : QListView(parent), m_model(new ListBoxModel(this)), m_style(style), m_sorted(sorted),
      m_collator(QLocale()) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // In the C locale, a plain case-insensitive compare replaces the collator.
    m_plainOrder = QLocale().language() == QLocale::C;
    setModel(m_model);
    setUniformItemSizes(true);
    // Scrolling per item makes the vertical scroll bar value a row index, which getTopIndex and
    // setTopIndex rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(NoEditTriggers);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setTextElideMode(Qt::ElideNone);
    switch (style) {
    case SelectionStyle::Single:
        setSelectionMode(SingleSelection);
        break;
    case SelectionStyle::Multiple:
        setSelectionMode(MultiSelection);
        break;
    case SelectionStyle::Extended:
        setSelectionMode(ExtendedSelection);
        break;
    }
    viewport()->setMouseTracking(true);
}

int ListBox::sortedPlace(const QString& text) const {
    // After the items that compare equal: equal texts keep the order they were added in.
    int lo = 0, hi = count();
    // Upper-bound search: with a, b, b, c, adding b compares non-negative at both b's and lands at
    // 3.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = m_plainOrder ? QString::compare(text, m_model->text(mid), Qt::CaseInsensitive)
                                   : m_collator.compare(text, m_model->text(mid));
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int ListBox::addString(const QString& text) {
    // A full list refuses with ErrSpace before anything is added.
    if (count() >= MaxItems)
        return ErrSpace;
    if (!m_sorted) {
        m_model->append(text);
        // count() already includes the pending append, so this index is usable with text and
        // getItemData right away.
        return count() - 1;
    }
    const int at = sortedPlace(text);
    // Adding at the end uses the batched append, and only a middle insert is announced at once.
    if (at == count())
        m_model->append(text);
    else
        m_model->insert(at, text);
    return at;
}

int ListBox::appendStrings(const QList<QString>& texts) {
    // room never goes below 0: with 32760 items and 10 texts, the first 7 are appended and 7 is
    // returned.
    const int room = std::max(0, MaxItems - count());
    if (texts.size() <= room) {
        m_model->appendAll(texts);
        return int(texts.size());
    }
    m_model->appendAll(texts.first(room));
    return room;
}

int ListBox::insertString(int index, const QString& text) {
    if (index == -1)
        index = count();
    // An index equal to count() is allowed and appends.
    if (index < 0 || index > count())
        return Err;
    if (count() >= MaxItems)
        return ErrSpace;
    if (index == count())
        m_model->append(text);
    else
        m_model->insert(index, text);
    return index;
}

int ListBox::deleteString(int index) {
    if (!valid(index))
        return Err;
    // Flushing first makes the row known to the view, so the current index and the removal refer
    // to announced rows.
    m_model->flush();
    // A removed current item leaves the list without one. Left alone, the view would make a
    // neighbour current, and in the single style select it too.
    const QModelIndex cur = selectionModel()->currentIndex();
    if (cur.isValid() && cur.row() == index)
        selectionModel()->clearCurrentIndex();
    m_model->remove(index);
    // Returns the number of items left.
    return count();
}

void ListBox::resetContent() {
    m_model->clear();
}

QString ListBox::text(int index) const {
    // A bad index gives an empty string.
    return valid(index) ? m_model->text(index) : QString();
}

int ListBox::getSel(int index) const {
    if (!valid(index))
        return Err;
    m_model->flush();
    return selectionModel()->isSelected(m_model->index(index)) ? 1 : 0;
}

int ListBox::setSel(bool select, int index) {
    // The single style refuses, since its selection changes only through setCurSel.
    if (m_style == SelectionStyle::Single || !valid(index))
        return Err;
    m_model->flush();
    selectionModel()->select(m_model->index(index),
                             select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    return 0;
}

int ListBox::getCurSel() const {
    m_model->flush();
    if (m_style == SelectionStyle::Single) {
        const QItemSelection sel = selectionModel()->selection();
        // Reports the top row of the first selection range.
        return sel.isEmpty() ? Err : sel.first().top();
    }
    const QModelIndex cur = selectionModel()->currentIndex();
    // The focus item is reported even when it is not selected.
    return cur.isValid() ? cur.row() : Err;
}

int ListBox::setCurSel(int index) {
    if (m_style != SelectionStyle::Single || !valid(index))
        return Err;
    m_model->flush();
    const QModelIndex idx = m_model->index(index);
    // ClearAndSelect replaces the whole selection and also makes the item current.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
    return index;
}

int ListBox::setCaretIndex(int index) {
    if (!valid(index))
        return Err;
    m_model->flush();
    // NoUpdate moves only the focus and leaves the selection as it is.
    selectionModel()->setCurrentIndex(m_model->index(index), QItemSelectionModel::NoUpdate);
    return 0;
}

int ListBox::getSelCount() const {
    if (m_style == SelectionStyle::Single)
        return Err;
    const std::vector<bool> mask = selectedMask();
    return int(std::count(mask.begin(), mask.end(), true));
}

std::vector<bool> ListBox::selectedMask() const {
    m_model->flush();
    std::vector<bool> mask(std::size_t(count()), false);
    const QItemSelection sel = selectionModel()->selection();
    // Rows are clipped to 0..count()-1, so a range reaching past the end sets no bit out of
    // bounds.
    for (const QItemSelectionRange& r : sel)
        for (int row = std::max(0, r.top()); row <= r.bottom() && row < count(); ++row)
            mask[std::size_t(row)] = true;
    return mask;
}

int ListBox::getTopIndex() const {
    m_model->flush();
    // Runs the pending item layout so the scroll bar range is current; the const_cast is needed
    // because the layout call is not const.
    const_cast<ListBox*>(this)->executeDelayedItemsLayout();
    // Clamped to 0..count()-1, so an empty list gives 0.
    return std::clamp(verticalScrollBar()->value(), 0, std::max(0, count() - 1));
}

int ListBox::setTopIndex(int index) {
    if (!valid(index))
        return Err;
    m_model->flush();
    executeDelayedItemsLayout();
    // The scroll bar bounds the value by its maximum, so near the end the top row can be lower
    // than index.
    verticalScrollBar()->setValue(index);
    return 0;
}

int ListBox::getItemData(int index) const {
    return valid(index) ? m_model->itemData(index) : Err;
}

int ListBox::setItemData(int index, qint32 value) {
    if (!valid(index))
        return Err;
    m_model->setItemData(index, value);
    return 0;
}

bool ListBox::getItemRect(int index, QRect* rect) const {
    if (!valid(index))
        return false;
    const int top = getTopIndex();
    *rect = QRect(0, (index - top) * m_itemHeight, viewport()->width(), m_itemHeight);
    return true;
}

int ListBox::itemAt(const QPoint& p, QRect* rect) const {
    // A point outside the viewport, or an empty list, gives -1; rect then gets the last item's
    // rectangle if there is one.
    if (!viewport()->rect().contains(p) || count() == 0) {
        if (count() > 0)
            getItemRect(count() - 1, rect);
        return -1;
    }
    // With y=40, height 16 and top 3, the point is on item 3+2=5.
    const int i = getTopIndex() + p.y() / m_itemHeight;
    if (i >= count()) {
        getItemRect(count() - 1, rect);
        return -1;
    }
    getItemRect(i, rect);
    return i;
}

void ListBox::setItemHeight(int h) {
    // Heights below 1 are raised to 1, which also keeps itemAt from dividing by zero.
    h = std::max(1, h);
    if (h == m_itemHeight)
        return;
    m_itemHeight = h;
    // Schedules a new layout so the rows are measured again.
    scheduleDelayedItemsLayout();
}

bool ListBox::event(QEvent* e) {
    // The arrow keys move through the list; a container's shortcut on them must not take them.
    if (e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Accepting the override keeps a container's shortcut from taking the key, so it
            // reaches the view as a key press.
            e->accept();
            return true;
        }
    }
    return QListView::event(e);
}

} // namespace orbelo::listctl
