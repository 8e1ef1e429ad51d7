// Lists the control classes the factory finds, as its loader reports them (metadata only:
// no library code is loaded). With --create, also creates each control and reports its
// dispatch interface, to check that the libraries load.
//
//   orbelo-controls [--create]

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <memory>

int main(int argc, char** argv) {
    // Controls are widgets, so a QApplication must exist before --create makes any.
    QApplication app(argc, argv);
    const bool create = app.arguments().contains(QStringLiteral("--create"));
    QTextStream out(stdout);
    const orbelo::component::ControlFactory factory;
    out << "plugin folders: " << factory.folders().join(QLatin1Char(':')) << "\n";
    const auto classes = factory.classes();
    int failures = 0;
    QString lastLibrary;
    for (const auto& c : classes) {
        // A library header is printed whenever pluginFile differs from the previous class's, so
        // consecutive classes from one library share a header.
        if (c.pluginFile != lastLibrary) {
            lastLibrary = c.pluginFile;
            const QJsonObject tlb = c.library.value("TypeLibrary").toObject();
            out << "\nlibrary " << c.library.value("Library").toString() << " (" << c.pluginFile
                << ")\n";
            out << "  type library " << tlb.value("Name").toString() << " "
                << tlb.value("Guid").toString() << " version " << tlb.value("Version").toString()
                << " \"" << tlb.value("HelpString").toString() << "\"\n";
            for (const auto& iv : c.library.value("Interfaces").toArray()) {
                const QJsonObject i = iv.toObject();
                out << "  " << i.value("Kind").toString() << " interface "
                    << i.value("Name").toString() << " " << i.value("Guid").toString() << "\n";
            }
        }
        // An empty name is left out together with its trailing space.
        out << "  " << c.kind << " " << (c.name.isEmpty() ? QString() : c.name + " ") << c.clsid
            << " " << c.progId << " \"" << c.userTypeName << "\"";
        if (c.kind == QLatin1String("control"))
            out << " misc status 0x" << QString::number(c.miscStatus, 16);
        out << "\n";
        if (create && c.kind == QLatin1String("control")) {
            QString error;
            // The unique_ptr deletes each created control before the next one is made; a null
            // result counts as a failure and prints the factory's error.
            std::unique_ptr<orbelo::component::Control> ctl(
                factory.createControl(c.clsid, nullptr, &error));
            if (ctl) {
                out << "    created: " << ctl->dispatchTable().dispatchInterface() << ", "
                    << ctl->dispatchTable().members().size() << " members and events\n";
            } else {
                out << "    cannot create: " << error << "\n";
                ++failures;
            }
        }
    }
    // The exit status is 1 when nothing was found or any creation failed, and 0 otherwise.
    if (classes.isEmpty()) {
        out << "no control classes found\n";
        return 1;
    }
    return failures ? 1 : 0;
}
