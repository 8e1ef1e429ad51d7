/*
 * ControlFactory finds control plugin libraries in an ordered list of folders and reads the class
 * list embedded in each library's Qt plugin metadata, which QPluginLoader::metaData returns
 * without loading the library's code. find() resolves a CLSID or program identifier against that
 * list. load() then loads the matching library and casts its root object to IControlPlugin, and
 * the create methods ask that plugin for a control or a property page. The folder list is fixed at
 * construction. classes() rescans the disk on every call, so find() and each create call see
 * plugins added since the last call.
 */
#include "orbelo/component/Factory.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/ControlPlugin.h"
#include "orbelo/component/PropertyPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLibrary>
#include <QPluginLoader>

#include <dlfcn.h>

namespace orbelo::component {

namespace {

// Colon-separated folders named here are searched before any built-in location.
constexpr const char* kPluginPathVar = "ORBELO_PLUGIN_PATH";

// Both paths get a trailing slash after cleanPath, so "/a/build/bin" is under "/a/build" but
// "/a/buildx" is not, and a path equal to dir counts as under it.
bool isUnder(const QString& path, const QString& dir) {
    const QString p = QDir::cleanPath(path) + QLatin1Char('/');
    const QString d = QDir::cleanPath(dir) + QLatin1Char('/');
    return p.startsWith(d);
}

// The folder this library was loaded from; empty when the loader cannot tell. A program
// that is not ours (the form designer) finds the plugins beside the library it loaded.
QString libraryFolder() {
    // dladdr on the address of this very function yields the shared object that contains it; a
    // zero return or a null dli_fname means the loader has no answer.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    // absolutePath drops the file name, leaving the folder that holds the library.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

ControlFactory::ControlFactory() : folders_(defaultFolders()) {}

ControlFactory::ControlFactory(QStringList folders) : folders_(std::move(folders)) {}

// Order matters because classes() gives a duplicate CLSID to the earliest folder: environment
// entries first, then the build tree's plugin folder, then locations relative to the executable,
// then relative to this library, then the fixed install folder.
QStringList ControlFactory::defaultFolders() {
    QStringList out;
    const QString env = qEnvironmentVariable(kPluginPathVar);
    for (const QString& f : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << f;
    // applicationDirPath needs an application object; without one, every executable-relative entry
    // is skipped.
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Only an executable running from inside the build directory gets the build tree's plugin
    // folder.
    if (!appDir.isEmpty() && isUnder(appDir, QStringLiteral(ORBELO_BUILD_DIR)))
        out << QStringLiteral(ORBELO_PLUGIN_BUILD_DIR);
    if (!appDir.isEmpty())
        out << QDir::cleanPath(appDir + QStringLiteral("/../") +
                               QStringLiteral(ORBELO_PLUGIN_INSTALL_SUBDIR));
    // The plugin folder sits under the library folder in every installation, whatever
    // the prefix it was packaged for.
    if (const QString libDir = libraryFolder(); !libDir.isEmpty())
        out << QDir::cleanPath(libDir + QStringLiteral("/" ORBELO_PLUGINS_FROM_LIBRARY));
    out << QStringLiteral(ORBELO_PLUGIN_INSTALL_DIR);
    // removeDuplicates keeps the first occurrence, so a folder keeps its earliest and strongest
    // position; comparison is by exact string.
    out.removeDuplicates();
    return out;
}

// Trims, uppercases and adds any missing brace without checking the contents: " ab-12 " becomes
// "{AB-12}", and an empty id becomes "{}".
QString ControlFactory::normalizeClsid(const QString& id) {
    QString s = id.trimmed().toUpper();
    if (!s.startsWith(QLatin1Char('{')))
        s.prepend(QLatin1Char('{'));
    if (!s.endsWith(QLatin1Char('}')))
        s.append(QLatin1Char('}'));
    return s;
}

// Files within a folder are taken in name order, so for a repeated CLSID the earlier folder wins
// first and the earlier file name second.
QList<ClassInfo> ControlFactory::classes() const {
    QList<ClassInfo> out;
    QStringList seen;
    for (const QString& folder : folders_) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo& fi : files) {
            // isLibrary judges by file name suffix only; a file that passes can still fail the IID
            // check below.
            if (!QLibrary::isLibrary(fi.fileName()))
                continue;
            QPluginLoader loader(fi.absoluteFilePath());
            const QJsonObject meta = loader.metaData();
            // Qt plugins of any other interface in the same folder are skipped.
            if (meta.value(QLatin1String("IID")).toString() !=
                QLatin1String(ORBELO_CONTROL_PLUGIN_IID))
                continue;
            // "MetaData" holds the plugin's own JSON, whose "Classes" array lists one entry per
            // class; missing keys read as empty strings, 0 or false.
            const QJsonObject lib = meta.value(QLatin1String("MetaData")).toObject();
            for (const QJsonValue& cv : lib.value(QLatin1String("Classes")).toArray()) {
                const QJsonObject c = cv.toObject();
                ClassInfo info;
                info.kind = c.value(QLatin1String("Kind")).toString();
                info.name = c.value(QLatin1String("Name")).toString();
                info.clsid = normalizeClsid(c.value(QLatin1String("Clsid")).toString());
                info.progId = c.value(QLatin1String("ProgId")).toString();
                info.userTypeName = c.value(QLatin1String("UserTypeName")).toString();
                info.miscStatus = quint32(c.value(QLatin1String("MiscStatus")).toInteger());
                info.insertable = c.value(QLatin1String("Insertable")).toBool();
                info.pluginFile = fi.absoluteFilePath();
                info.library = lib;
                info.entry = c;
                if (seen.contains(info.clsid))
                    continue; // an earlier folder wins
                seen << info.clsid;
                out << info;
            }
        }
    }
    return out;
}

// The first class that matches by any rule wins, so a program identifier match on an earlier class
// beats a CLSID match on a later one.
std::optional<ClassInfo> ControlFactory::find(const QString& id) const {
    const QString wanted = id.trimmed();
    // A program identifier passed here also becomes a braced string; it then fails the CLSID
    // comparison and is matched by the two rules after it.
    const QString clsid = normalizeClsid(wanted);
    for (const ClassInfo& c : classes()) {
        if (c.clsid == clsid)
            return c;
        if (c.progId.compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
        // The version-independent program identifier: "TUNESTAK.TunestakCtrl".
        const int dot = c.progId.lastIndexOf(QLatin1Char('.'));
        // For the program identifier "Lib.Ctrl.1", dot is 8 and the prefix "Lib.Ctrl" is compared;
        // dot > 0 skips identifiers with no dot or a leading one.
        if (dot > 0 && c.progId.left(dot).compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

// kind is the metadata "Kind" text ("control" or "propertypage"), so a CLSID of the wrong kind is
// reported as not found; the message lists every searched folder.
IControlPlugin* ControlFactory::load(const QString& id, const QString& kind, ClassInfo* info,
                                     QString* error) const {
    const auto found = find(id);
    if (!found || found->kind != kind) {
        if (error)
            *error = QStringLiteral("no %1 class %2 in the plugin folders (%3)")
                         .arg(kind == QLatin1String("control") ? QStringLiteral("control")
                                                               : QStringLiteral("property page"),
                              id, folders_.join(QLatin1Char(':')));
        return nullptr;
    }
    *info = *found;
    // The plugin stays loaded after this local loader goes away, since QPluginLoader does not
    // unload on destruction, so the returned plugin stays usable.
    QPluginLoader loader(info->pluginFile);
    // Every symbol resolved at load: a library with a missing dependency is refused here,
    // with the loader's reason, instead of ending the program at its first call.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject* root = loader.instance();
    if (!root) {
        if (error)
            *error = QStringLiteral("control library %1 (for %2) cannot be loaded: %3")
                         .arg(info->pluginFile, info->progId, loader.errorString());
        return nullptr;
    }
    // The cast succeeds only for a root object that declares IControlPlugin through Q_INTERFACES;
    // otherwise null is returned along with the message.
    auto* plugin = qobject_cast<IControlPlugin*>(root);
    if (!plugin && error)
        *error = QStringLiteral("control library %1 (for %2) is not a control library")
                     .arg(info->pluginFile, info->progId);
    return plugin;
}

// State is set before the window exists: from the saved bag when there is one, otherwise from the
// control's defaults, and createWindow comes last.
Control* ControlFactory::createControl(const QString& id, QWidget* parent, QString* error,
                                       const PropertyBag* saved) const {
    ClassInfo info;
    IControlPlugin* plugin = load(id, QStringLiteral("control"), &info, error);
    if (!plugin)
        return nullptr;
    Control* c = plugin->createControl(info.clsid, parent);
    if (!c) {
        if (error)
            *error = QStringLiteral("control library %1 did not create %2")
                         .arg(info.pluginFile, info.progId);
        return nullptr;
    }
    if (saved)
        c->load(*saved);
    else
        c->resetState();
    c->createWindow();
    return c;
}

PropertyPage* ControlFactory::createPropertyPage(const QString& id, QWidget* parent,
                                                 QString* error) const {
    // The standard font page is built in and matched before any plugin search, so it works with no
    // plugin folders at all.
    if (normalizeClsid(id) == QLatin1String(kStdFontPageClsid))
        return new FontPropertyPage(parent);
    ClassInfo info;
    IControlPlugin* plugin = load(id, QStringLiteral("propertypage"), &info, error);
    if (!plugin)
        return nullptr;
    PropertyPage* page = plugin->createPropertyPage(info.clsid, parent);
    if (!page && error)
        *error = QStringLiteral("control library %1 did not create %2")
                     .arg(info.pluginFile, info.progId);
    return page;
}

} // namespace orbelo::component
