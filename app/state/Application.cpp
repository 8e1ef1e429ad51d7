#include "state/Application.h"

#include "desktop/DesktopIntegration.h"
#include "desktop/MidiArguments.h"
#include "i18n/Language.h"
#include "state/CommandLine.h"
#include "state/Logging.h"
#include "Program.h"
#include "state/Settings.h"
#include "state/ShutdownSignals.h"
#include "toolkit/Toolkit.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"

#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>

#include <cstdio>

namespace orbelo::app {

namespace {

out::SynthReset resetFromName(const QString& name) {
    if (name == u"gs")
        return out::SynthReset::GS;
    if (name == u"xg")
        return out::SynthReset::XG;
    if (name == u"none")
        return out::SynthReset::None;
    return out::SynthReset::GM;
}

} // namespace

int RunOrbelo32(int argc, char** argv, const RunHooks& hooks) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbelo32"));
    // No application display name: Qt would add it to every window title ("Orbelo32 [a.obx]
    // — Orbelo32"); each window's caption is whole as the program sets it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    CommandLine cl = ParseCommandLine(QApplication::arguments().mid(1));
    // The language first, so that the help, the errors and every window speak it: the
    // command line, then ORBELO_LANG, then lang= in orbelo32.conf (Japanese when none says).
    Settings settings;
    QStringList languageWarnings;
    const Language language = ChooseLanguage(cl.language, qEnvironmentVariable("ORBELO_LANG"),
                                             settings.readConf().language, &languageWarnings);
    for (const QString& w : languageWarnings)
        std::fprintf(stderr, "orbelo32: %s\n", qPrintable(w));
    SetLanguage(language);
    if (!cl.error.isEmpty()) {
        cl = ParseCommandLine(QApplication::arguments().mid(1)); // the error in that language
        std::fprintf(stderr, "orbelo32: %s\n\n%s", qPrintable(cl.error), qPrintable(HelpText()));
        return 2;
    }
    if (cl.help) {
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (cl.version) {
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    }

    if (!QFileInfo::exists(settings.confFilePath()))
        settings.writeConf(ProgramSettings{});
    ProgramSettings ps = settings.readConf();
    if (!cl.soundFont.isEmpty())
        ps.soundFont = cl.soundFont;

    out::DeviceOptions deviceOptions;
    deviceOptions.synth.soundFont = ps.soundFont.toStdString();
    deviceOptions.synth.reset = resetFromName(ps.resetMode);
    deviceOptions.mapperPort = ps.mapperPort.toStdString();
    std::unique_ptr<out::SystemDevices> devices = out::SystemDevices::create(deviceOptions);
    seq::MonotonicClock clock;
    DesktopToolkit toolkit;

    ProgramEnvironment env;
    env.toolkit = &toolkit;
    env.devices = devices.get();
    env.clock = &clock;
    env.settings = ps;
    auto program = std::make_unique<Program>(env);
    toolkit.setDefaultOwner(&program->obMain());
    auto desktop = std::make_unique<DesktopIntegration>(program->jukebox());

    // A signal or the end of the session: the same shutdown, without questions.
    ShutdownSignals shutdownSignals([&program](int sig) {
        qCInfo(lcApp) << "signal" << sig << ": shutting down";
        program->jukebox().EndWithoutQuestions();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&program](QSessionManager&) {
        program->jukebox().EndWithoutQuestions();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&program] {
        if (!program->jukebox().hasEnded())
            program->jukebox().EndWithoutQuestions();
    });

    QString file = cl.dataFile;
    if (!file.isEmpty()) {
        // A relative name is taken in the folder the program was started from, and kept
        // in the recent list as a full path.
        const QString name = Jukebox::CommandLineFile(file);
        if (!name.isEmpty() && QFileInfo(name).isRelative())
            file = QFileInfo(name).absoluteFilePath();
    }
    StartUpWithFiles(*program, file, cl.files);
    if (hooks.shown && !program->jukebox().hasEnded())
        hooks.shown();
    // A signal may have ended the program during start-up (a message box was open).
    const int rc = program->jukebox().hasEnded() ? 0 : app.exec();
    desktop.reset();
    program.reset();
    return rc;
}

} // namespace orbelo::app
