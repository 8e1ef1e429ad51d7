#pragma once
// What the root object of a control library (a Qt plugin) offers the factory. The plugin's
// metadata (Q_PLUGIN_METADATA ... FILE) describes the library and its classes; the factory
// reads it without loading the code and asks this interface for objects by class identifier.

#include <QString>
#include <QtPlugin>

class QWidget;

namespace orbelo::component {

class Control;
class PropertyPage;

class IControlPlugin {
public:
    virtual ~IControlPlugin() = default;
    // A new control of class `clsid`, or nullptr when the library has no such class.
    virtual Control* createControl(const QString& clsid, QWidget* parent) = 0;
    // A new property page of class `clsid`, or nullptr.
    virtual PropertyPage* createPropertyPage(const QString& clsid, QWidget* parent) = 0;
};

} // namespace orbelo::component

#define ORBELO_CONTROL_PLUGIN_IID "org.orbelo.component.IControlPlugin/1.0"
Q_DECLARE_INTERFACE(orbelo::component::IControlPlugin, ORBELO_CONTROL_PLUGIN_IID)
