// A control library whose code cannot be loaded: it calls a function no library defines.

#include "orbelo/component/ControlPlugin.h"

#include <QObject>

extern "C" int orbelo_test_symbol_nobody_defines();

class BrokenPlugin : public QObject, public orbelo::component::IControlPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORBELO_CONTROL_PLUGIN_IID FILE "broken.json")
    Q_INTERFACES(orbelo::component::IControlPlugin)
public:
    orbelo::component::Control* createControl(const QString&, QWidget*) override {
        return orbelo_test_symbol_nobody_defines() ? nullptr : nullptr;
    }
    orbelo::component::PropertyPage* createPropertyPage(const QString&, QWidget*) override {
        return nullptr;
    }
};

#include "BrokenPlugin.moc"
