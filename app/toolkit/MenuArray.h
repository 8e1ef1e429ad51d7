#pragma once
// A menu item array: item 0 exists in the window's design, further items are created at run
// time and sit right after the last one, all sharing one handler that gets the item's index.

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>

#include <functional>

namespace orbelo::app {

class MenuArray {
public:
    using Handler = std::function<void(int index)>;

    // `first` is item 0, already in `menu`.
    MenuArray(QMenu* menu, QAction* first, Handler handler);

    int count() const { return static_cast<int>(items_.size()); }
    QAction* item(int index) const { return items_.value(index); }
    // Creates item `index` (items are created in order: index == count()).
    QAction* load(int index);
    // Removes every item but item 0.
    void unloadAll();

private:
    void connectItem(QAction* a, int index);

    QMenu* menu_;
    QList<QAction*> items_;
    Handler handler_;
};

} // namespace orbelo::app
