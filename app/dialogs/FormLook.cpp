/*
 * Gives the dialogs their shared font and widens captions that would cut their text.
 */
#include "FormLook.h"

#include <QWidget>

namespace orbelo::app {

QFont FormFont() {
    QFont f;
    // The families are tried in order, and the first one installed is used.
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP")});
    f.setPointSize(9);
    return f;
}

void FitCaption(QWidget* caption) {
    const int needed = caption->sizeHint().width();
    if (needed > caption->width())
        caption->resize(needed, caption->height());
}

} // namespace orbelo::app
