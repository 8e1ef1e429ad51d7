#pragma once
// Driving the three dialogs as a user does: clicks on list items of the entry list (the
// real control from the factory), on the arrows of the number bars and on the file list,
// and screenshots of the windows.

#include "controls/RowluxCalls.h"
#include "dialogs/FilePicker.h"
#include "dialogs/NumberBar.h"

#include "orbelo/component/Control.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <ostream>

#include "QtPrinters.h"

namespace orbelo::app::testing {

// The list view inside the entry list control, where its items are drawn and clicked.
inline QAbstractItemView* listView(component::Control* control) {
    return control ? control->findChild<QAbstractItemView*>() : nullptr;
}

inline QPoint itemCenter(QAbstractItemView* view, int index) {
    // The list announces appended items to its view on the next pass of the event loop.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    view->scrollTo(view->model()->index(index, 0));
    return view->visualRect(view->model()->index(index, 0)).center();
}

// Lets the handlers the last click queued run, as the event loop does before the next input.
inline void settleClick() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline void clickItem(component::Control* control, int index,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QAbstractItemView* view = listView(control);
    QTest::mouseClick(view->viewport(), button, mods, itemCenter(view, index));
    settleClick();
}

// A click below the last item (no item under the mouse); false, and no click, when the items
// fill the list.
inline bool clickBelowItems(component::Control* control, Qt::MouseButton button,
                            Qt::KeyboardModifiers mods) {
    QAbstractItemView* view = listView(control);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int n = view->model()->rowCount();
    const int bottom = n > 0 ? view->visualRect(view->model()->index(n - 1, 0)).bottom() : -1;
    const QPoint at(5, view->viewport()->height() - 2);
    if (at.y() <= bottom + 1)
        return false;
    QTest::mouseClick(view->viewport(), button, mods, at);
    settleClick();
    return true;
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

// Typing `text` into `w`, one key a character (characters beyond ASCII as the text of a key
// without a key code, as an input method delivers them).
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

inline std::vector<std::string> listTexts(RowluxCalls& list) {
    std::vector<std::string> out;
    const int n = list.ListCount();
    for (int i = 0; i < n; ++i)
        out.push_back(list.List(qint16(i)).toStdString());
    return out;
}

// Saves a picture of `w` as build/screenshots/<name>.png.
// Pixels of `image` inside `area` close to `colour` (each channel within `tolerance`).
inline int pixelsOf(const QImage& image, const QRect& area, const QColor& colour,
                    int tolerance = 40) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Whether `w`'s text is drawn: its picture changes when the text is taken away (signals
// blocked: no handler runs).
template <class W> bool drawsItsText(W* w) {
    const QImage with = w->grab().toImage();
    const QString text = w->text();
    {
        const QSignalBlocker quiet(w);
        w->setText(QString());
    }
    const QImage without = w->grab().toImage();
    {
        const QSignalBlocker quiet(w);
        w->setText(text);
    }
    return !text.isEmpty() && with != without;
}

inline QString saveScreenshot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(ORBELO_SCREENSHOTS);
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(file);
    return file;
}

} // namespace orbelo::app::testing
