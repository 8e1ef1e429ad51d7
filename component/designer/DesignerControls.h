#pragma once
// Qt Designer plugin: TUNESTAK and ROWLUX in the widget box. Each control is created by the
// component factory from its identifier and shown in design mode; its property pages open
// from the "Properties..." task of its context menu.

#include <QDesignerTaskMenuExtension>
#include <QExtensionFactory>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QAction>
#include <QPointer>

class QDesignerFormEditorInterface;

namespace orbelo::component {

class Control;

// One control class in the widget box.
class DesignerControl : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    DesignerControl(QString progId, QString className, QString objectName, QString domProperties,
                    QObject* parent);

    QString name() const override { return className_; }
    QString group() const override { return QStringLiteral("Orbelo32 Controls"); }
    QString toolTip() const override;
    QString whatsThis() const override { return toolTip(); }
    QString includeFile() const override { return {}; }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

    const QString& progId() const { return progId_; }

private:
    QString progId_;
    QString className_;
    QString objectName_;
    QString domProperties_;
    bool initialized_ = false;
};

// The "Properties..." task: the control's property pages in a property sheet.
class ControlTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    ControlTaskMenu(Control* control, QObject* parent);
    QAction* preferredEditAction() const override { return properties_; }
    QList<QAction*> taskActions() const override { return {properties_}; }

    // Shows the property sheet modally; the form records the properties the pages changed.
    void showProperties();

private:
    QPointer<Control> control_;
    QAction* properties_;
};

class ControlTaskMenuFactory : public QExtensionFactory {
    Q_OBJECT
public:
    explicit ControlTaskMenuFactory(QExtensionManager* parent = nullptr);

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;
};

class DesignerControls : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit DesignerControls(QObject* parent = nullptr);
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

} // namespace orbelo::component
