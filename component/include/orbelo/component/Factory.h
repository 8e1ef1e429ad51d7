#pragma once
// Finds control libraries (Qt plugins) in the plugin folders and creates their controls and
// property pages by class identifier ("{6D2E4B83-...}", braces and case optional) or
// program identifier ("TUNESTAK.TunestakCtrl.1", or without the version suffix).
//
// Plugin folders, searched in this order:
//   1. the folders named by ORBELO_PLUGIN_PATH (separated by ':');
//   2. the build tree's plugin folder, when the running program lives in that build tree;
//   3. the installed folder: <program folder>/../lib/orbelo32/plugins, then the folder of
//      the installation prefix the library was built for.
// Listing reads each plugin's metadata only; code is loaded when an object is created.

#include "orbelo/component/Export.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orbelo::component {

class Control;
class IControlPlugin;
class PropertyBag;
class PropertyPage;

// The standard font page every control with a Font property may offer.
inline constexpr const char* kStdFontPageClsid = "{0BE35200-8F91-11CE-9DE3-00AA004BB851}";

// One class of a control library, as its metadata describes it.
struct ClassInfo {
    QString kind; // "control" or "propertypage"
    QString name; // class name (controls)
    QString clsid;
    QString progId;
    QString userTypeName;
    quint32 miscStatus = 0;
    bool insertable = false;
    QString pluginFile;  // the library that holds it
    QJsonObject library; // the library's whole metadata (type library, interfaces, ...)
    QJsonObject entry;   // this class's own metadata
};

class ORBELO_COMPONENT_EXPORT ControlFactory {
public:
    ControlFactory();
    explicit ControlFactory(QStringList folders);

    static QStringList defaultFolders();
    const QStringList& folders() const { return folders_; }

    // Every class of every control library found (first library wins for an identifier).
    QList<ClassInfo> classes() const;
    std::optional<ClassInfo> find(const QString& id) const;

    // A new control, initialised as a container does: loaded from `saved` when given, else
    // set to its defaults; then its window is made (Control::createWindow). nullptr with
    // `error` naming the identifier, or the library that could not be loaded and why.
    Control* createControl(const QString& id, QWidget* parent, QString* error = nullptr,
                           const PropertyBag* saved = nullptr) const;
    // A property page by class identifier (the standard font page included).
    PropertyPage* createPropertyPage(const QString& id, QWidget* parent,
                                     QString* error = nullptr) const;

    static QString normalizeClsid(const QString& id);

private:
    // The loaded library that holds class `id` of `kind` ("control", "propertypage"), its
    // class in `info`; nullptr with `error` saying why.
    IControlPlugin* load(const QString& id, const QString& kind, ClassInfo* info,
                         QString* error) const;

    QStringList folders_;
};

} // namespace orbelo::component
