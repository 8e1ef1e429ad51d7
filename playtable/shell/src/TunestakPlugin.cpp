// The library's root object: creates TUNESTAK's classes for the component factory.

#include "CTunestakCtrl.h"

#include "orbelo/component/ControlPlugin.h"
#include "orbelo/component/Factory.h"

namespace orbelo::tunestak {

// Answers the component factory. Each create call compares the normalized class id with its own
// constant and returns a new object parented to the given widget, or nullptr when the id is not
// its own. The page's id therefore never yields a control, and the control's id never yields a
// page.
class TunestakPlugin : public QObject, public component::IControlPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORBELO_CONTROL_PLUGIN_IID FILE "tunestak.json")
    Q_INTERFACES(orbelo::component::IControlPlugin)
public:
    component::Control* createControl(const QString& clsid, QWidget* parent) override {
        if (component::ControlFactory::normalizeClsid(clsid) != QLatin1String(kTunestakClsid))
            return nullptr;
        return new CTunestakCtrl(parent);
    }
    component::PropertyPage* createPropertyPage(const QString& clsid, QWidget* parent) override {
        if (component::ControlFactory::normalizeClsid(clsid) !=
            QLatin1String(kTunestakPropPageClsid))
            return nullptr;
        return new CTunestakPropPage(parent);
    }
};

} // namespace orbelo::tunestak

#include "TunestakPlugin.moc"
