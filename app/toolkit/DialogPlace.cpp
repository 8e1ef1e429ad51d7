#include "toolkit/DialogPlace.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace orbelo::app {

void ShowBeside(QWidget* dialog, QWidget* main, Beside where) {
    if (!dialog)
        return;
    if (main && main->isWindow()) {
        dialog->winId();
        if (main->windowHandle() && dialog->windowHandle())
            dialog->windowHandle()->setTransientParent(main->windowHandle());
    }
    if (!dialog->isVisible() && main && main->isVisible()) {
        const QRect frame = main->frameGeometry();
        // The dialog's frame is not known before it is shown: its inside plus the main
        // window's decoration is a good measure.
        const QSize decoration = frame.size() - main->geometry().size();
        const QSize size = dialog->size() + decoration;
        QPoint at = where == Beside::Below ? QPoint(frame.left(), frame.bottom() + 1)
                                           : QPoint(frame.right() + 1, frame.top());
        if (const QScreen* screen = main->screen()) {
            const QRect avail = screen->availableGeometry();
            // No room below: above; no room on the right: on the left; then inside the screen.
            if (where == Beside::Below && at.y() + size.height() > avail.bottom() + 1)
                at.setY(frame.top() - size.height());
            if (where == Beside::Right && at.x() + size.width() > avail.right() + 1)
                at.setX(frame.left() - size.width());
            at.setX(std::clamp(at.x(), avail.left(),
                               std::max(avail.left(), avail.right() + 1 - size.width())));
            at.setY(std::clamp(at.y(), avail.top(),
                               std::max(avail.top(), avail.bottom() + 1 - size.height())));
        }
        dialog->move(at);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace orbelo::app
