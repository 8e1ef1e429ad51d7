/*
 * Qt Designer plugin pieces for the program's controls. DesignerControls holds two DesignerControl
 * entries, each naming one control by prog id, class name, default object name and XML for its
 * default properties. A DesignerControl creates its control through ControlFactory in design mode.
 * On the first initialize it registers a single ControlTaskMenuFactory with the form editor's
 * extension manager. That factory gives each Control a ControlTaskMenu whose Properties action
 * opens the control's own pages and then pushes any changed properties back into the form.
 */
#include "DesignerControls.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/component/PropertyPage.h"

#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowCursorInterface>
#include <QDesignerFormWindowInterface>
#include <QExtensionManager>
#include <QMetaProperty>

#include <memory>

namespace orbelo::component {

DesignerControl::DesignerControl(QString progId, QString className, QString objectName,
                                 QString domProperties, QObject* parent)
    : QObject(parent), progId_(std::move(progId)), className_(std::move(className)),
      objectName_(std::move(objectName)), domProperties_(std::move(domProperties)) {}

// Falls back to the prog id when the factory does not know the control.
QString DesignerControl::toolTip() const {
    const auto info = ControlFactory().find(progId_);
    return info ? info->userTypeName : progId_;
}

QIcon DesignerControl::icon() const {
    // A parentless control is made only to fetch its toolbox picture; unique_ptr deletes it.
    std::unique_ptr<Control> c(ControlFactory().createControl(progId_, nullptr));
    return c ? QIcon(c->toolboxPicture()) : QIcon();
}

QWidget* DesignerControl::createWidget(QWidget* parent) {
    QString error;
    Control* c = ControlFactory().createControl(progId_, parent, &error);
    if (!c) {
        qWarning("%s", qPrintable(error));
        // A placeholder keeps the form loadable; the warning carries the factory's error text.
        return new QWidget(parent); // the form still loads; the control is missing
    }
    // Put into design mode before Designer receives it.
    c->setDesignMode(true);
    return c;
}

void DesignerControl::initialize(QDesignerFormEditorInterface* core) {
    // Designer may call this more than once; later calls do nothing.
    if (initialized_)
        return;
    initialized_ = true;
    if (core && core->extensionManager()) {
        // One task menu factory per form editor serves every control class.
        QExtensionManager* manager = core->extensionManager();
        // The flag is kept as a dynamic property on the manager, so the second DesignerControl
        // finds it and does not register a second factory.
        if (!manager->property("orbeloControlTaskMenu").toBool()) {
            manager->setProperty("orbeloControlTaskMenu", true);
            // Parented to the manager, which therefore owns the factory.
            manager->registerExtensions(new ControlTaskMenuFactory(manager),
                                        Q_TYPEID(QDesignerTaskMenuExtension));
        }
    }
}

QString DesignerControl::domXml() const {
    // %1, %2 and %3 become the class name, object name and property XML; the property XML is
    // already indented and ends each line with a newline.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n%3 </widget>\n"
                          "</ui>\n")
        .arg(className_, objectName_, domProperties_);
}

ControlTaskMenu::ControlTaskMenu(Control* control, QObject* parent)
    : QObject(parent), control_(control),
      properties_(new QAction(QStringLiteral("Properties..."), this)) {
    connect(properties_, &QAction::triggered, this, &ControlTaskMenu::showProperties);
}

void ControlTaskMenu::showProperties() {
    if (!control_)
        return;
    // The control's own properties, to tell the form which ones the pages changed.
    const QMetaObject* mo = control_->metaObject();
    // Indexes from here up are properties declared in classes derived from Control; Control's own
    // and its bases' are skipped.
    const int first = Control::staticMetaObject.propertyCount();
    QVariantList before;
    for (int i = first; i < mo->propertyCount(); ++i)
        before << mo->property(i).read(control_);

    // The comparison below runs after this call returns, so it sees whatever the pages have
    // changed by then.
    control_->showProperties(control_->window());

    if (QDesignerFormWindowInterface* form =
            QDesignerFormWindowInterface::findFormWindow(control_)) {
        for (int i = first; i < mo->propertyCount(); ++i) {
            const QVariant now = mo->property(i).read(control_);
            // before[i - first] matches the order of the snapshot loop above.
            if (now != before[i - first])
                form->cursor()->setWidgetProperty(control_,
                                                  QString::fromLatin1(mo->property(i).name()), now);
        }
    }
}

ControlTaskMenuFactory::ControlTaskMenuFactory(QExtensionManager* parent)
    : QExtensionFactory(parent) {}

QObject* ControlTaskMenuFactory::createExtension(QObject* object, const QString& iid,
                                                 QObject* parent) const {
    // Only the task menu extension is offered.
    if (iid != Q_TYPEID(QDesignerTaskMenuExtension))
        return nullptr;
    // Objects that are not a Control get no menu.
    auto* control = qobject_cast<Control*>(object);
    return control ? new ControlTaskMenu(control, parent) : nullptr;
}

// Each entry is parented to this collection, which owns it.
DesignerControls::DesignerControls(QObject* parent) : QObject(parent) {
    widgets_ << new DesignerControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"),
                                    QStringLiteral("orbelo::tunestak::CTunestakCtrl"),
                                    QStringLiteral("Stak"),
                                    QStringLiteral("  <property name=\"geometry\">\n"
                                                   "   <rect><x>0</x><y>0</y>"
                                                   "<width>20</width><height>20</height></rect>\n"
                                                   "  </property>\n"),
                                    this);
    // The list control starts with a larger geometry and explicit defaults for its list
    // properties.
    widgets_ << new DesignerControl(
        QStringLiteral("ROWLUX.RowluxCtrl.1"), QStringLiteral("orbelo::rowlux::CRowluxCtrl"),
        QStringLiteral("SelList"),
        QStringLiteral("  <property name=\"geometry\">\n"
                       "   <rect><x>0</x><y>0</y><width>120</width><height>90</height></rect>\n"
                       "  </property>\n"
                       "  <property name=\"MultiSelect\"><number>0</number></property>\n"
                       "  <property name=\"Sorted\"><bool>false</bool></property>\n"
                       "  <property name=\"ListItemMove\"><bool>false</bool></property>\n"
                       "  <property name=\"SortMode\"><number>0</number></property>\n"
                       "  <property name=\"IntegralHeight\"><bool>true</bool></property>\n"),
        this);
}

} // namespace orbelo::component
