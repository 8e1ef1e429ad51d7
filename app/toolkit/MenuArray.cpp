/*
 * Item 0 comes from the design and is never removed; load appends items in index order after the
 * last one, and each item's triggered signal calls the one handler with its index.
 */
#include "toolkit/MenuArray.h"

namespace orbelo::app {

MenuArray::MenuArray(QMenu* menu, QAction* first, Handler handler)
    : menu_(menu), items_{first}, handler_(std::move(handler)) {
    connectItem(first, 0);
}

QAction* MenuArray::load(int index) {
    if (index < count())
        return items_[index];
    Q_ASSERT(index == count());
    QAction* last = items_.constLast();
    // Insert after the last item: before whatever follows it in the menu.
    const QList<QAction*> actions = menu_->actions();
    const qsizetype at = actions.indexOf(last);
    // Null when the last item ends the menu: insertAction then appends.
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    auto* a = new QAction(menu_);
    a->setCheckable(last->isCheckable());
    menu_->insertAction(before, a);
    items_.append(a);
    connectItem(a, index);
    return a;
}

void MenuArray::unloadAll() {
    while (items_.size() > 1) {
        QAction* a = items_.takeLast();
        menu_->removeAction(a);
        delete a;
    }
}

void MenuArray::connectItem(QAction* a, int index) {
    // The index is fixed when the item is made; an empty handler ignores clicks.
    QObject::connect(a, &QAction::triggered, menu_, [this, index] {
        if (handler_)
            handler_(index);
    });
}

} // namespace orbelo::app
