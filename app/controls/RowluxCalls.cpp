#include "RowluxCalls.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/DRowlux.h"
#include "orbelo/component/Dispatch.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRowluxCalls, "orbelo.app.rowlux")

namespace orbelo::app {

namespace d = component::dispid::rowlux;
using component::Invoke;
using component::kInvokeMethod;
using component::kInvokePropertyGet;
using component::kInvokePropertyPut;

namespace {

QVariantList withOptional(QVariantList args, const QVariant& ftype, const QVariant& color) {
    // Optional arguments are positional: one left out before a given one is passed as
    // omitted, trailing ones are simply not passed.
    if (color.isValid()) {
        args << (ftype.isValid() ? ftype : component::omitted()) << color;
    } else if (ftype.isValid()) {
        args << ftype;
    }
    return args;
}

} // namespace

RowluxCalls::RowluxCalls(component::Control* control) : control_(control) {}

component::Control* RowluxCalls::control() const {
    return control_.data();
}

void RowluxCalls::setControl(component::Control* control) {
    control_ = control;
}

QVariant RowluxCalls::invoke(int dispid, int kind, const QVariantList& args) {
    lastError_.reset();
    if (!control_) {
        lastError_ = component::makeError(component::kErrInvalidCall, QStringLiteral("no list"));
        return {};
    }
    component::InvokeResult r = Invoke(*control_, dispid, kind, args);
    if (!r.ok()) {
        qCWarning(lcRowluxCalls) << "dispatch call" << dispid << "failed:" << r.error->code
                                 << r.error->description;
        lastError_ = r.error;
        return {};
    }
    return r.value;
}

QVariant RowluxCalls::get(int dispid, const QVariantList& index) {
    return invoke(dispid, kInvokePropertyGet, index);
}

void RowluxCalls::put(int dispid, const QVariantList& indexAndValue) {
    invoke(dispid, kInvokePropertyPut, indexAndValue);
}

QVariant RowluxCalls::call(int dispid, const QVariantList& args) {
    return invoke(dispid, kInvokeMethod, args);
}

qint16 RowluxCalls::SortMode() {
    return component::toI2(get(d::SortMode));
}
void RowluxCalls::SetSortMode(qint16 v) {
    put(d::SortMode, {v});
}
qint32 RowluxCalls::ListCount() {
    return component::toI4(get(d::ListCount));
}
qint32 RowluxCalls::ListIndex() {
    return component::toI4(get(d::ListIndex));
}
void RowluxCalls::SetListIndex(qint32 v) {
    put(d::ListIndex, {v});
}
qint16 RowluxCalls::MultiSelect() {
    return component::toI2(get(d::MultiSelect));
}
void RowluxCalls::SetMultiSelect(qint16 v) {
    put(d::MultiSelect, {v});
}
qint32 RowluxCalls::SelCount() {
    return component::toI4(get(d::SelCount));
}
bool RowluxCalls::Sorted() {
    return component::toBool(get(d::Sorted));
}
void RowluxCalls::SetSorted(bool v) {
    put(d::Sorted, {v});
}
qint32 RowluxCalls::TopIndex() {
    return component::toI4(get(d::TopIndex));
}
void RowluxCalls::SetTopIndex(qint32 v) {
    put(d::TopIndex, {v});
}
bool RowluxCalls::ListItemMove() {
    return component::toBool(get(d::ListItemMove));
}
void RowluxCalls::SetListItemMove(bool v) {
    put(d::ListItemMove, {v});
}
bool RowluxCalls::IntegralHeight() {
    return component::toBool(get(d::IntegralHeight));
}
void RowluxCalls::SetIntegralHeight(bool v) {
    put(d::IntegralHeight, {v});
}

qint16 RowluxCalls::AddItem(const QString& item, const QVariant& ftype, const QVariant& color) {
    const QVariant r = call(d::AddItem, withOptional({item}, ftype, color));
    return lastError_ ? qint16(-1) : component::toI2(r);
}
void RowluxCalls::RemoveItem(qint16 index) {
    call(d::RemoveItem, {index});
}
void RowluxCalls::Clear() {
    call(d::Clear);
}
qint16 RowluxCalls::InsertItem(qint16 index, const QString& item, const QVariant& ftype,
                               const QVariant& color) {
    const QVariant r = call(d::InsertItem, withOptional({index, item}, ftype, color));
    return lastError_ ? qint16(-1) : component::toI2(r);
}
QString RowluxCalls::List(qint16 index) {
    return component::toStr(get(d::List, {index}));
}
void RowluxCalls::SetList(qint16 index, const QString& text) {
    put(d::List, {index, text});
}
bool RowluxCalls::Selected(qint16 index) {
    return component::toBool(get(d::Selected, {index}));
}
void RowluxCalls::SetSelected(qint16 index, bool v) {
    put(d::Selected, {index, v});
}
qint16 RowluxCalls::ItemFont(qint16 index) {
    return component::toI2(get(d::ItemFont, {index}));
}
void RowluxCalls::SetItemFont(qint16 index, qint16 v) {
    put(d::ItemFont, {index, v});
}
qint16 RowluxCalls::ItemColor(qint16 index) {
    return component::toI2(get(d::ItemColor, {index}));
}
void RowluxCalls::SetItemColor(qint16 index, qint16 v) {
    put(d::ItemColor, {index, v});
}
qint32 RowluxCalls::ItemData(qint16 index) {
    return component::toI4(get(d::ItemData, {index}));
}
void RowluxCalls::SetItemData(qint16 index, qint32 v) {
    put(d::ItemData, {index, v});
}

QFont RowluxCalls::Font() {
    return get(d::Font).value<QFont>();
}
void RowluxCalls::SetFont(const QFont& font) {
    put(d::Font, {font});
}
qint32 RowluxCalls::BackColor() {
    return component::toI4(get(d::BackColor));
}
void RowluxCalls::SetBackColor(qint32 color) {
    put(d::BackColor, {color});
}
qint32 RowluxCalls::ForeColor() {
    return component::toI4(get(d::ForeColor));
}
void RowluxCalls::SetForeColor(qint32 color) {
    put(d::ForeColor, {color});
}
qint16 RowluxCalls::Appearance() {
    return component::toI2(get(d::Appearance));
}
void RowluxCalls::SetAppearance(qint16 v) {
    put(d::Appearance, {v});
}
bool RowluxCalls::Enabled() {
    return component::toBool(get(d::Enabled));
}
void RowluxCalls::SetEnabled(bool v) {
    put(d::Enabled, {v});
}
void RowluxCalls::Refresh() {
    call(d::Refresh);
}

} // namespace orbelo::app
