// Mouse and keyboard of the list: the stock events, the arrow keys and the drag handling.

#include "orbelo/listctl/RowluxList.h"

#include "ListBox.h"
#include "orbelo/keys/StockInput.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orbelo::listctl {
namespace {

using keys::buttonCode;
using keys::shiftCode;

// Turns a key event into the short code passed to KeyDown and KeyUp; keys::virtualKey picks the
// value from the Qt key and its modifiers.
short keyCode(const QKeyEvent* e) {
    return keys::virtualKey(e->key(), e->modifiers());
}

} // namespace

// The list box and its viewport both filter through this object, as createWindow installs them.
// Viewport events are mouse traffic and list box events are keyboard traffic; every other event
// goes to the base class.
bool RowluxList::eventFilter(QObject* watched, QEvent* e) {
    if (m_list && watched == m_list->viewport())
        return mouseEvent(e);
    if (m_list && watched == m_list.data())
        return keyEvent(e);
    return QWidget::eventFilter(watched, e);
}

bool RowluxList::mouseEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        // With ListItemMove on, a left press arms a possible drag. pressSteps returns true only
        // while a drag is already running, and only then is the press kept from the view and
        // MouseDown not raised.
        if (me->button() == Qt::LeftButton && m_listItemMove && pressSteps(p))
            return true;
        emit MouseDown(buttonCode(me->button()), shiftCode(me->modifiers()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            // Set so that the release after this double click does not also raise Click.
            m_afterDoubleClick = true;
            emit DblClick();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        // Once moveSteps takes a move for the drag, returning true keeps the view from changing
        // the selection or scrolling, and MouseMove is not raised.
        if (m_listItemMove && moveSteps(p))
            return true;
        emit MouseMove(buttonCode(me->buttons()), shiftCode(me->modifiers()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        const bool left = me->button() == Qt::LeftButton;
        if (left && m_listItemMove)
            releaseSteps(p);
        // The list may have been rebuilt by a move; the view's release then only ends its press.
        emit MouseUp(buttonCode(me->button()), shiftCode(me->modifiers()), p.x(), p.y());
        if (left) {
            if (!m_afterDoubleClick)
                emit Click();
            m_afterDoubleClick = false;
        }
        return false;
    }
    default:
        return false;
    }
}

bool RowluxList::keyEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        short code = keyCode(ke);
        const short before = code;
        // A handler that sets the code to zero swallows the key: the event is consumed and
        // KeyPress is not raised.
        emit KeyDown(code, shiftCode(ke->modifiers()));
        if (before != 0 && code == 0)
            return true;
        const QString text = ke->text();
        // KeyPress gets only the first UTF-16 unit of the text, and is never raised for Ctrl or
        // Alt chords.
        if (!text.isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            short ascii = short(text.at(0).unicode());
            const short asciiBefore = ascii;
            emit KeyPress(ascii);
            if (asciiBefore != 0 && ascii == 0)
                return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // KeyUp comes only from the real release, not from the release events sent between
        // auto-repeated presses.
        if (ke->isAutoRepeat())
            return false;
        short code = keyCode(ke);
        const short before = code;
        emit KeyUp(code, shiftCode(ke->modifiers()));
        return before != 0 && code == 0;
    }
    default:
        return false;
    }
}

} // namespace orbelo::listctl
