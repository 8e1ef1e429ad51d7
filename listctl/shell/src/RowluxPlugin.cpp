// The library's root object: creates ROWLUX's classes for the component factory.

#include "CRowluxCtrl.h"

#include "orbelo/component/ControlPlugin.h"
#include "orbelo/component/Factory.h"

namespace orbelo::rowlux {

// Each create method answers only its own class id, compared after normalizeClsid, and returns
// nullptr for any other id.
class RowluxPlugin : public QObject, public component::IControlPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORBELO_CONTROL_PLUGIN_IID FILE "rowlux.json")
    Q_INTERFACES(orbelo::component::IControlPlugin)
public:
    // The control gets the given parent; with a null parent the caller owns it, as the tests do
    // with unique_ptr.
    component::Control* createControl(const QString& clsid, QWidget* parent) override {
        if (component::ControlFactory::normalizeClsid(clsid) != QLatin1String(kRowluxClsid))
            return nullptr;
        return new CRowluxCtrl(parent);
    }
    component::PropertyPage* createPropertyPage(const QString& clsid, QWidget* parent) override {
        if (component::ControlFactory::normalizeClsid(clsid) != QLatin1String(kRowluxPropPageClsid))
            return nullptr;
        return new CRowluxPropPage(parent);
    }
};

} // namespace orbelo::rowlux

#include "RowluxPlugin.moc"
