/*
 * Converts dialog-template units to pixels for a font, and builds about boxes laid out in those
 * units. The base units are the font's rounded average Latin letter width and its line height;
 * dluToPixels takes a quarter of the width and an eighth of the height per unit, rounding to
 * nearest, and makeAboutBox places an icon, text and OK button with it under a fixed 9-point
 * dialog font.
 */
#include "orbelo/component/DialogUnits.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace orbelo::component {

QFont dialogFont(const QString& family, int pointSize) {
    QFont f(family, pointSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont controlDialogFont() {
    return dialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 9);
}

QSize dialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    // The average width of the 52 Latin letters, rounded, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Advance over 26 gives twice the average, so adding 1 and halving rounds half up: 364 pixels
    // gives 14, then 7; 390 gives 15, then 8. Both results are at least 1.
    const int width = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    return {qMax(1, width), qMax(1, fm.height())};
}

QRect dluToPixels(const QFont& font, const QRect& dlu) {
    const QSize base = dialogBaseUnits(font);
    // With a base of 7 by 15, x of 50 gives (350+2)/4 = 88 and y of 14 gives (210+4)/8 = 26.
    auto x = [&](int v) { return (v * base.width() + 2) / 4; };
    auto y = [&](int v) { return (v * base.height() + 4) / 8; };
    return {x(dlu.x()), y(dlu.y()), x(dlu.width()), y(dlu.height())};
}

QSize dluToPixels(const QFont& font, const QSize& dlu) {
    return dluToPixels(font, QRect(QPoint(0, 0), dlu)).size();
}

// Returns a new dialog that is not shown; the caller runs it and deletes it, as Control::AboutBox
// does.
QDialog* makeAboutBox(const AboutBoxLayout& layout, QWidget* parent) {
    auto* box = new QDialog(parent);
    const QFont font = controlDialogFont();
    box->setFont(font);
    box->setWindowTitle(layout.caption);
    box->setModal(true);
    box->setFixedSize(dluToPixels(font, layout.size));

    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("icon"));
    const QRect ir = dluToPixels(font, layout.iconRect);
    // Only the icon rect's top-left is used; the icon is always 32 by 32 pixels.
    icon->setGeometry(QRect(ir.topLeft(), QSize(32, 32)));
    icon->setPixmap(layout.icon.pixmap(32, 32));

    auto* text = new QLabel(layout.text, box);
    text->setObjectName(QStringLiteral("text"));
    const QRect tr = dluToPixels(font, layout.textRect);
    // At least one line of the font, whatever font the system substituted.
    text->setGeometry(tr.x(), tr.y(), tr.width(), qMax(tr.height(), QFontMetrics(font).height()));

    auto* ok = new QPushButton(QStringLiteral("OK"), box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(dluToPixels(font, layout.okRect));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    return box;
}

} // namespace orbelo::component
