/*
 * Builds the list control's call object on the ControlCalls base, with its own log category and
 * kCallFailed as the failure value. It adds late-bound helpers that make one call per item. The
 * adders stop at the first negative AddItem result and return how many went in, and the setter
 * writes at most ListCount entries.
 */
#include "RowluxCalls.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRowluxCalls, "orbelo.app.rowlux")

namespace orbelo::app {

namespace {

// The result of AddItem and InsertItem whose call itself failed: no item added.
constexpr qint16 kCallFailed = -1;

} // namespace

RowluxCalls::RowluxCalls(component::Control* control)
    : ControlCalls(control, {&lcRowluxCalls, "SelList", kCallFailed}) {}

qint32 RowluxCalls::AddItemsLateBound(const component::RowluxItems& items) {
    qint32 added = 0;
    for (const component::RowluxItem& item : items) {
        if (AddItem(item.text, item.fontType, item.colour) < 0)
            break;
        ++added;
    }
    return added;
}

void RowluxCalls::SetListsLateBound(const QList<QString>& texts) {
    // Five texts on a list of three entries set indices 0 to 2 only.
    const qsizetype n = std::min<qsizetype>(texts.size(), ListCount());
    for (qsizetype k = 0; k < n; ++k)
        SetList(qint16(k), texts[k]);
}

qint32 RowluxCalls::AddItemListsLateBound(const QList<QString>& texts,
                                          const QList<qint16>& fontTypes,
                                          const QList<qint16>& colours) {
    // Unequal lengths add nothing: 3 texts with 2 colours return 0.
    if (fontTypes.size() != texts.size() || colours.size() != texts.size())
        return 0;
    qint32 added = 0;
    for (qsizetype k = 0; k < texts.size(); ++k) {
        if (AddItem(texts[k], fontTypes[k], colours[k]) < 0)
            break;
        ++added;
    }
    return added;
}

} // namespace orbelo::app
