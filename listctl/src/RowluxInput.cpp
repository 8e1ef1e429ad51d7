// Mouse and keyboard of the list: the stock events, the arrow keys and the drag handling.

#include "orbelo/listctl/RowluxList.h"

#include "ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orbelo::listctl {
namespace {

short buttonCode(Qt::MouseButtons b) {
    short code = 0;
    if (b & Qt::LeftButton)
        code |= 1;
    if (b & Qt::RightButton)
        code |= 2;
    if (b & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers m) {
    short code = 0;
    if (m & Qt::ShiftModifier)
        code |= 1;
    if (m & Qt::ControlModifier)
        code |= 2;
    if (m & Qt::AltModifier)
        code |= 4;
    return code;
}

// Key codes as the container's key events know them (the virtual-key numbering).
short keyCode(int key) {
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return short(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return short(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Help:
        return 0x2F;
    case Qt::Key_NumLock:
        return 0x90;
    case Qt::Key_ScrollLock:
        return 0x91;
    default:
        return 0;
    }
}

} // namespace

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
        if (me->button() == Qt::LeftButton && m_listItemMove && pressSteps(p))
            return true;
        emit MouseDown(buttonCode(me->button()), shiftCode(me->modifiers()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            m_afterDoubleClick = true;
            emit DblClick();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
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
        short code = keyCode(ke->key());
        const short before = code;
        emit KeyDown(code, shiftCode(ke->modifiers()));
        if (before != 0 && code == 0)
            return true;
        const QString text = ke->text();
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
        if (ke->isAutoRepeat())
            return false;
        short code = keyCode(ke->key());
        const short before = code;
        emit KeyUp(code, shiftCode(ke->modifiers()));
        return before != 0 && code == 0;
    }
    default:
        return false;
    }
}

} // namespace orbelo::listctl
