#pragma once
// Dialog layouts given in dialog units (DLUs) of a dialog font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth of its height.

#include "orbelo/component/Export.h"

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace orbelo::component {

// The dialog font by family and point size (the nearest font the system has).
ORBELO_COMPONENT_EXPORT QFont dialogFont(const QString& family, int pointSize);
// Average character width and character height of `font`, in pixels.
ORBELO_COMPONENT_EXPORT QSize dialogBaseUnits(const QFont& font);
ORBELO_COMPONENT_EXPORT QRect dluToPixels(const QFont& font, const QRect& dlu);
ORBELO_COMPONENT_EXPORT QSize dluToPixels(const QFont& font, const QSize& dlu);

// The layout of a control's about box; positions in DLUs.
struct AboutBoxLayout {
    QString caption;
    QString text;
    QIcon icon;
    QSize size{260, 55};
    QRect iconRect{10, 10, 20, 20};
    QRect textRect{40, 10, 170, 8};
    QRect okRect{221, 7, 32, 14};
};

// The font controls' dialogs are laid out in.
ORBELO_COMPONENT_EXPORT QFont controlDialogFont();
// Builds the about box (not shown): the icon, the text and a default "OK" button closing it.
ORBELO_COMPONENT_EXPORT QDialog* makeAboutBox(const AboutBoxLayout& layout, QWidget* parent);

} // namespace orbelo::component
