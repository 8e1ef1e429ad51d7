// Drag-to-move: the press, move and release steps, the insertion caret and the rebuild of
// the list with its four events.

#include "orbelo/listctl/RowluxList.h"

#include "ListBox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <new>

namespace orbelo::listctl {

int RowluxList::ItemFromPoint(const QPoint& point, QRect* rect) const {
    settleMove();
    QRect r;
    const int i = m_list ? m_list->itemAt(point, &r) : -1;
    if (rect)
        *rect = r;
    return i;
}

QRect RowluxList::ItemRect(int index) const {
    settleMove();
    QRect r;
    if (m_list)
        m_list->getItemRect(index, &r);
    return r;
}

bool RowluxList::isCaretVisible() const {
    return m_caret && m_caret->isVisible();
}

QRect RowluxList::caretGeometry() const {
    return m_caret ? m_caret->geometry() : QRect();
}

bool RowluxList::pressSteps(const QPoint& p) {
    // The view holds the mouse from the press to the release by itself.
    m_pressed = 1;
    QRect r;
    ItemFromPoint(p, &r);
    m_caret->hide();
    m_caret->resize(r.width(), 2);
    return m_dragging == 1;
}

bool RowluxList::moveSteps(const QPoint& p) {
    const int i = ItemFromPoint(p);
    if (m_dragging == 1 || (m_pressed == 1 && i != m_caretItem)) {
        updateCaret(p);
        m_dragging = 1;
        // The list does not see the move: the selection stays and the list does not scroll.
        return true;
    }
    return false;
}

void RowluxList::updateCaret(const QPoint& p) {
    QRect r;
    const int i = ItemFromPoint(p, &r);
    if (i == -1 && m_caretItem != -1) {
        m_caret->hide();
        m_caretItem = -1;
        return;
    }
    if (i != m_caretItem) {
        if (i != -1 && m_caretItem == -1)
            m_caret->show();
        m_caret->move(r.left(), r.top());
        m_caretItem = i;
    }
}

void RowluxList::releaseSteps(const QPoint& p) {
    m_pressed = 0;
    if (m_caretItem != -1)
        m_caret->hide();
    const int k = m_list->getSelCount();
    const int d = ItemFromPoint(p);
    if (d != -1 && k > 0 && m_dragging == 1)
        MoveSelectedItems(d);
    if (m_dragging == 1) {
        m_dragging = 0;
        if (m_list)
            m_list->viewport()->setCursor(m_normalCursor);
    }
    m_caretItem = -1;
}

bool RowluxList::reserveMoveStorage(std::size_t moved, std::size_t staying) {
    try {
        m_moved.reserve(moved);
        m_staying.reserve(staying);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void RowluxList::MoveSelectedItems(int d) {
    settleMove();
    if (!m_list)
        return;
    const int n = m_list->count();
    const std::vector<bool> selected = m_list->selectedMask();
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (selected[std::size_t(i)]) {
            ++k;
            if (i == d)
                return;
        }
    }
    if (k == 0)
        return;

    m_moved.clear();
    m_staying.clear();
    if (!reserveMoveStorage(std::size_t(k), std::size_t(n - k))) {
        m_moved = {};
        m_staying = {};
        bool cancel = false;
        // Japanese unless the program installs a translation (orbelo32_en).
        const QString text = QCoreApplication::translate("RowluxList", "メモリ不足");
        emit Error(ErrorOutOfMemory, text, ScodeOutOfMemory, cancel);
        if (!cancel)
            QMessageBox::warning(this, windowTitle(), text);
        return;
    }

    // The records are taken before any event is raised, so a handler that changes the list
    // cannot make the rebuild read past its end.
    int mpos = 0;
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (i == d)
            mpos = m;
        MoveRecord rec{m_texts[i], m_attrs[i], i};
        if (selected[std::size_t(i)]) {
            m_moved.push_back(std::move(rec));
        } else {
            m_staying.push_back(std::move(rec));
            ++m;
        }
    }
    // Shared with a pending rebuild; a handler may start another move meanwhile.
    const auto moved = std::make_shared<const std::vector<MoveRecord>>(std::move(m_moved));
    const auto staying = std::make_shared<const std::vector<MoveRecord>>(std::move(m_staying));
    m_moved = {};
    m_staying = {};

    for (const MoveRecord& rec : *moved)
        emit MoveListRemove(rec.index);
    // An unsorted list takes the rebuilt order as it is, so the rebuild is kept pending and
    // put in place once; a sorted list re-adds every staying item at its sorted place.
    const bool pending = m_list && !m_list->isSorted();
    if (pending)
        m_rebuild = PendingRebuild{staying, moved, 0, 0, mpos};
    else
        Clear();
    emit MoveListStart(int(staying->size()), k, mpos);
    for (const MoveRecord& rec : *staying) {
        if (pending && m_rebuild.active() && m_rebuild.moved == moved)
            ++m_rebuild.appended;
        else
            AddItem(rec.text, QVariant(int(rec.attr)), QVariant(int(rec.attr >> 16)));
        emit MoveListAppend(rec.index);
    }
    for (auto it = moved->rbegin(); it != moved->rend(); ++it) {
        if (pending && m_rebuild.active() && m_rebuild.moved == moved)
            ++m_rebuild.inserted;
        else
            InsertItem(short(mpos), it->text, QVariant(int(it->attr)),
                       QVariant(int(it->attr >> 16)));
        emit MoveListInsert(mpos, it->index);
    }
    settleMove();
    SetListIndex(mpos);
    repaintList();
}

} // namespace orbelo::listctl
