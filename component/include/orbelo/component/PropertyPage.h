#pragma once
// A property page: a widget that edits properties of one or more controls through their
// dispatch interfaces (by property name), so that a page works for any control that has
// the properties it binds. The container shows the pages in a property sheet
// (PropertySheet) with OK / Cancel / Apply.

#include "orbelo/component/Export.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QTabWidget;

namespace orbelo::component {

class Control;

class ORBELO_COMPONENT_EXPORT PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPage(QWidget* parent = nullptr);

    // The caption of the page's tab.
    QString caption() const { return windowTitle(); }

    // The controls the page edits; reads their values into the page's fields.
    void setObjects(const QList<Control*>& objects);
    const QList<QPointer<Control>>& objects() const { return objects_; }

    // Reads every bound property of the first control into its field.
    void readFromControls();
    // Writes every bound field to every control; false when a control refused a value.
    bool apply();
    bool isDirty() const { return dirty_; }

signals:
    void changed();

protected:
    // Binds an auto check box to a Boolean property.
    void bindCheckBox(QCheckBox* box, const QString& property);
    // Binds a combo box to an integer property by the index of the chosen item. A value
    // without an item shows none; with no item chosen the property keeps its value.
    void bindComboIndex(QComboBox* combo, const QString& property);
    // Marks the page changed (fields call it when the user edits them).
    void setDirty();

private:
    struct Binding {
        QString property;
        std::function<void(const QVariant&)> show;
        std::function<QVariant()> value;
    };
    std::vector<Binding> bindings_;
    QList<QPointer<Control>> objects_;
    bool dirty_ = false;
    bool reading_ = false;

protected:
    void addBinding(const QString& property, std::function<void(const QVariant&)> show,
                    std::function<QVariant()> value);
};

// The standard font page: edits the Font property.
class ORBELO_COMPONENT_EXPORT FontPropertyPage : public PropertyPage {
    Q_OBJECT
public:
    explicit FontPropertyPage(QWidget* parent = nullptr);
};

// The pages of one or more controls in tabs, with OK, Cancel and Apply.
class ORBELO_COMPONENT_EXPORT PropertySheet : public QDialog {
    Q_OBJECT
public:
    PropertySheet(const QList<PropertyPage*>& pages, QWidget* parent = nullptr);
    QTabWidget* tabs() const { return tabs_; }
    bool applyAll();

private:
    QList<PropertyPage*> pages_;
    QTabWidget* tabs_;
};

} // namespace orbelo::component
