#pragma once
// Driving the three dialogs as a user does: clicks on list items of the entry list (the
// real control from the factory), on the arrows of the number bars and on the file list,
// and screenshots of the windows.

#include "controls/RowluxCalls.h"
#include "dialogs/FilePicker.h"
#include "dialogs/NumberBar.h"

#include "orbelo/component/Control.h"

#include <QAbstractItemView>
#include <QDir>
#include <QListView>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <string>
#include <vector>

namespace orbelo::app::testing {

// The list view inside the entry list control, where its items are drawn and clicked.
inline QAbstractItemView* listView(component::Control* control) {
    return control ? control->findChild<QAbstractItemView*>() : nullptr;
}

inline QPoint itemCenter(QAbstractItemView* view, int index) {
    view->scrollTo(view->model()->index(index, 0));
    return view->visualRect(view->model()->index(index, 0)).center();
}

inline void clickItem(component::Control* control, int index,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QAbstractItemView* view = listView(control);
    QTest::mouseClick(view->viewport(), button, mods, itemCenter(view, index));
}

// A right click below the last item (no item under the mouse).
inline void clickBelowItems(component::Control* control, Qt::MouseButton button,
                            Qt::KeyboardModifiers mods) {
    QAbstractItemView* view = listView(control);
    QTest::mouseClick(view->viewport(), button, mods, QPoint(5, view->viewport()->height() - 2));
}

inline void doubleClickItem(component::Control* control, int index) {
    QAbstractItemView* view = listView(control);
    const QPoint at = itemCenter(view, index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

inline void clickFile(FileList* files, int index, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QListWidgetItem* item = files->item(index);
    files->scrollToItem(item);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, mods,
                      files->visualItemRect(item).center());
}

// A click on the right (up) or left (down) arrow of a number bar.
inline void clickArrow(NumberBar* bar, bool up) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    const QRect r = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &opt, up ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine,
        bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

inline std::vector<std::string> listTexts(RowluxCalls& list) {
    std::vector<std::string> out;
    const int n = list.ListCount();
    for (int i = 0; i < n; ++i)
        out.push_back(list.List(qint16(i)).toStdString());
    return out;
}

// Saves a picture of `w` as build/screenshots/<name>.png.
inline QString saveScreenshot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(ORBELO_SCREENSHOTS);
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(file);
    return file;
}

} // namespace orbelo::app::testing
