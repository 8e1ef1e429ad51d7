#pragma once
// The program's side of the extended list control (SelList of the list editor): every call
// goes late-bound through the control's dispatch interface, by DISPID, as the program was
// built to call it. A failing dispatch call is logged and answered with the member's empty
// value (0, false, ""); lastError() tells a caller that wants to know.

#include "orbelo/component/Variant.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

namespace orbelo::component {
class Control;
} // namespace orbelo::component

namespace orbelo::app {

class RowluxCalls {
public:
    explicit RowluxCalls(component::Control* control = nullptr);
    RowluxCalls(const RowluxCalls&) = delete;
    RowluxCalls& operator=(const RowluxCalls&) = delete;

    component::Control* control() const;
    void setControl(component::Control* control);
    bool isValid() const { return control() != nullptr; }

    // List properties.
    qint16 SortMode();
    void SetSortMode(qint16 v);
    qint32 ListCount();
    qint32 ListIndex();
    void SetListIndex(qint32 v);
    qint16 MultiSelect();
    void SetMultiSelect(qint16 v);
    qint32 SelCount();
    bool Sorted();
    void SetSorted(bool v);
    qint32 TopIndex();
    void SetTopIndex(qint32 v);
    bool ListItemMove();
    void SetListItemMove(bool v);
    bool IntegralHeight();
    void SetIntegralHeight(bool v);

    // Items. An invalid QVariant leaves an optional argument out.
    qint16 AddItem(const QString& item, const QVariant& ftype = {}, const QVariant& color = {});
    void RemoveItem(qint16 index);
    void Clear();
    qint16 InsertItem(qint16 index, const QString& item, const QVariant& ftype = {},
                      const QVariant& color = {});
    QString List(qint16 index);
    void SetList(qint16 index, const QString& text);
    bool Selected(qint16 index);
    void SetSelected(qint16 index, bool v);
    qint16 ItemFont(qint16 index);
    void SetItemFont(qint16 index, qint16 v);
    qint16 ItemColor(qint16 index);
    void SetItemColor(qint16 index, qint16 v);
    qint32 ItemData(qint16 index);
    void SetItemData(qint16 index, qint32 v);

    // Stock members. Colours are container colours (0x00bbggrr, or 0x800000nn for a system
    // colour).
    QFont Font();
    void SetFont(const QFont& font);
    qint32 BackColor();
    void SetBackColor(qint32 color);
    qint32 ForeColor();
    void SetForeColor(qint32 color);
    qint16 Appearance();
    void SetAppearance(qint16 v);
    bool Enabled();
    void SetEnabled(bool v);
    void Refresh();

    // The error of the last call, none when it succeeded.
    const std::optional<component::DispatchError>& lastError() const { return lastError_; }

private:
    QVariant get(int dispid, const QVariantList& index = {});
    void put(int dispid, const QVariantList& indexAndValue);
    QVariant call(int dispid, const QVariantList& args = {});
    QVariant invoke(int dispid, int kind, const QVariantList& args);

    QPointer<component::Control> control_;
    std::optional<component::DispatchError> lastError_;
};

} // namespace orbelo::app
