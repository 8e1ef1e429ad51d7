// The property page "General" (dialog resource 100): 250 x 84 dialog units in the dialog
// font, its controls at their dialog-unit positions, bound to the control's properties.

#include "CRowluxCtrl.h"

#include "orbelo/component/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace orbelo::rowlux {

namespace {

template <typename W> W* place(W* w, const QFont& font, int x, int y, int cx, int cy) {
    w->setGeometry(component::dluToPixels(font, QRect(x, y, cx, cy)));
    return w;
}

QLabel* label(QWidget* page, const QFont& font, const QString& text, int x, int y, int cx, int cy) {
    auto* l = place(new QLabel(text, page), font, x, y, cx, cy);
    // At least one line of the font the system gave for the dialog font.
    l->resize(qMax(l->width(), l->sizeHint().width()), qMax(l->height(), l->sizeHint().height()));
    return l;
}

QCheckBox* checkBox(QWidget* page, const QFont& font, int id, int x, int y, int cx, int cy) {
    auto* box = place(new QCheckBox(page), font, x, y, cx, cy); // the box only, no text
    box->setObjectName(QString::number(id));
    box->resize(qMax(box->width(), box->sizeHint().width()),
                qMax(box->height(), box->sizeHint().height()));
    return box;
}

} // namespace

CRowluxPropPage::CRowluxPropPage(QWidget* parent) : PropertyPage(parent) {
    setObjectName(QStringLiteral("RowluxPropPage"));
    setWindowTitle(QStringLiteral("General"));
    const QFont font = component::controlDialogFont();
    setFont(font);
    setFixedSize(component::dluToPixels(font, QSize(250, 84)));

    label(this, font, QStringLiteral("ソート"), 27, 9, 22, 10);
    sorted_ = checkBox(this, font, 202, 12, 9, 10, 11);
    label(this, font, QStringLiteral("選択方法"), 78, 9, 37, 10);
    // A drop-down combo box; its height is that of the open list (39 units).
    multiSelect_ = new QComboBox(this);
    multiSelect_->setObjectName(QStringLiteral("203"));
    multiSelect_->setEditable(true);
    multiSelect_->addItems({QStringLiteral("0 - 単数選択 "), QStringLiteral("1 - 複数選択 "),
                            QStringLiteral("2 - 拡張複数選択")});
    const QRect combo = component::dluToPixels(font, QRect(120, 6, 69, 39));
    multiSelect_->move(combo.topLeft());
    multiSelect_->resize(combo.width(), multiSelect_->sizeHint().height());
    listItemMove_ = checkBox(this, font, 205, 12, 30, 10, 10);
    label(this, font, QStringLiteral("アイテム移動"), 27, 30, 51, 8);
    integralHeight_ = checkBox(this, font, 206, 12, 50, 10, 12);
    label(this, font, QStringLiteral("IntegralHeight"), 27, 51, 39, 9);

    bindCheckBox(sorted_, QStringLiteral("Sorted"));
    bindComboIndex(multiSelect_, QStringLiteral("MultiSelect"));
    bindCheckBox(listItemMove_, QStringLiteral("ListItemMove"));
    bindCheckBox(integralHeight_, QStringLiteral("IntegralHeight"));
}

} // namespace orbelo::rowlux
