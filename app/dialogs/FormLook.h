#pragma once
// What the three dialogs share about their look: the form font, and captions that keep their
// place but are not cut when the font is wider than the one the layout was made for.

#include <QFont>

class QWidget;

namespace orbelo::app {

// The dialogs' form font: "ＭＳ Ｐゴシック" 9 point (a Japanese gothic where that font is absent).
QFont FormFont();

// Widens a caption (label, check box) to the width its text needs, keeping its left, top and
// height; a caption that fits keeps its width.
void FitCaption(QWidget* caption);

} // namespace orbelo::app
