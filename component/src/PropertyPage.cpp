/*
 * A PropertyPage binds each editor widget to a control property by name through a pair of
 * callbacks, one that shows a value and one that returns the edited value. setObjects reads the
 * first control's properties into the widgets through InvokeByName. apply writes every binding to
 * every control that still exists. Widget change signals mark the page dirty and emit changed(),
 * except while the page is filling itself. PropertySheet shows pages as tabs and applies them all
 * on OK or Apply.
 */
#include "orbelo/component/PropertyPage.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orbelo::component {

PropertyPage::PropertyPage(QWidget* parent) : QWidget(parent) {}

// QPointer lets apply skip controls destroyed while the page is open; the new objects are read at
// once.
void PropertyPage::setObjects(const QList<Control*>& objects) {
    objects_.clear();
    for (Control* c : objects)
        objects_ << QPointer<Control>(c);
    readFromControls();
}

void PropertyPage::addBinding(const QString& property, std::function<void(const QVariant&)> show,
                              std::function<QVariant()> value) {
    bindings_.push_back({property, std::move(show), std::move(value)});
}

// reading_ is set while the show callbacks run, so the change signals they trigger do not mark the
// page dirty. A property whose get fails leaves its widget unchanged.
void PropertyPage::readFromControls() {
    reading_ = true;
    Control* first = objects_.isEmpty() ? nullptr : objects_.first().data();
    if (first) {
        for (const Binding& b : bindings_) {
            const InvokeResult r = InvokeByName(*first, b.property, kInvokePropertyGet);
            if (r.ok())
                b.show(r.value);
        }
    }
    reading_ = false;
    dirty_ = false;
}

// A failed put turns the result false, but the remaining properties and controls are still
// written; dirty is cleared either way.
bool PropertyPage::apply() {
    bool ok = true;
    for (const QPointer<Control>& c : objects_) {
        if (!c)
            continue;
        for (const Binding& b : bindings_) {
            const QVariant v = b.value();
            if (!v.isValid())
                continue; // the field holds no value: the property keeps its own
            const InvokeResult r = InvokeByName(*c, b.property, kInvokePropertyPut, {v});
            ok = ok && r.ok();
        }
    }
    dirty_ = false;
    return ok;
}

void PropertyPage::setDirty() {
    if (reading_)
        return;
    dirty_ = true;
    emit changed();
}

void PropertyPage::bindCheckBox(QCheckBox* box, const QString& property) {
    addBinding(
        property, [box](const QVariant& v) { box->setChecked(toBool(v)); },
        [box] { return QVariant(box->isChecked()); });
    connect(box, &QCheckBox::toggled, this, [this] { setDirty(); });
}

void PropertyPage::bindComboIndex(QComboBox* combo, const QString& property) {
    addBinding(
        property,
        [combo](const QVariant& v) {
            // With three items a value of 5 selects index -1, showing no item, rather than keeping
            // the old selection.
            const int i = toI4(v);
            // A value without an item shows no item.
            combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
        },
        [combo] {
            const int i = combo->currentIndex();
            // The index goes out as qint16, an i2 value; with no selection the value is invalid
            // and apply leaves the property alone.
            return i >= 0 ? QVariant::fromValue(qint16(i)) : QVariant();
        });
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { setDirty(); });
}

FontPropertyPage::FontPropertyPage(QWidget* parent) : PropertyPage(parent) {
    setWindowTitle(QStringLiteral("Font"));
    setObjectName(QStringLiteral("StdFontPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // NoButtons and plain widget flags make the font dialog draw inside the page instead of as its
    // own window.
    auto* dialog = new QFontDialog(this);
    dialog->setOptions(QFontDialog::NoButtons);
    dialog->setWindowFlags(Qt::Widget);
    layout->addWidget(dialog);
    addBinding(
        QStringLiteral("Font"),
        [dialog](const QVariant& v) { dialog->setCurrentFont(v.value<QFont>()); },
        [dialog] { return QVariant(dialog->currentFont()); });
    connect(dialog, &QFontDialog::currentFontChanged, this, [this] { setDirty(); });
}

PropertySheet::PropertySheet(const QList<PropertyPage*>& pages, QWidget* parent)
    : QDialog(parent), pages_(pages), tabs_(new QTabWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    for (PropertyPage* p : pages_)
        tabs_->addTab(p, p->caption());
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    layout->addWidget(buttons);
    // accept() runs whatever applyAll returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        applyAll();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { applyAll(); });
}

// apply is called before the && test, so every page is applied even after one fails.
bool PropertySheet::applyAll() {
    bool ok = true;
    for (PropertyPage* p : pages_)
        ok = p->apply() && ok;
    return ok;
}

} // namespace orbelo::component
