#include "startup/Application.h"

#include "desktop/DesktopIntegration.h"
#include "desktop/HandOver.h"
#include "desktop/MidiArguments.h"
#include "i18n/Language.h"
#include "jukebox/LevelMatch.h"
#include "jukebox/Settings.h"
#include "startup/CommandLine.h"
#include "startup/Program.h"
#include "startup/ShutdownSignals.h"
#include "toolkit/Logging.h"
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
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace orbelo::app {

namespace {

// The exit status of a bad command line and of a program that could not start, as the
// manual page gives it.
constexpr int kCannotStart = 1;
// How long the process may take to end after a signal's shutdown has run.
constexpr unsigned kSecondsToEnd = 5;

// The program's arguments as the application object reads them (in the local 8-bit
// encoding), without the program's name.
QStringList argumentsOf(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The language first, so that the help, the errors and every window speak it: the command
// line, then ORBELO_LANG, then lang= in orbelo32.conf (Japanese when none says).
void chooseLanguage(const CommandLine& cl, const Settings& settings) {
    QStringList warnings;
    const Language language = ChooseLanguage(cl.language, qEnvironmentVariable("ORBELO_LANG"),
                                             settings.readConf().language, &warnings);
    for (const QString& w : warnings)
        std::fprintf(stderr, "orbelo32: %s\n", qPrintable(w));
    SetLanguage(language);
}

// A bad option, --help or --version: answered without any window, so without a display.
// The exit status, or -1 when the line asks for the program to run.
int answerWithoutWindows(int argc, char** argv) {
    const QStringList args = argumentsOf(argc, argv);
    CommandLine cl = ParseCommandLine(args);
    if (cl.error.isEmpty() && !cl.help && !cl.version)
        return -1;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orbelo32"));
    chooseLanguage(cl, Settings());
    if (!cl.error.isEmpty()) {
        cl = ParseCommandLine(args); // the error in that language
        std::fprintf(stderr, "orbelo32: %s\n\n%s", qPrintable(cl.error), qPrintable(HelpText()));
        return kCannotStart;
    }
    std::fputs((cl.help ? HelpText() : VersionText()).toLocal8Bit().constData(), stdout);
    return 0;
}

QtMessageHandler toolkitMessages = nullptr;

// While the application object is made: the toolkit ends a program whose display or platform
// it cannot open with a fatal message, which would abort. The message is shown and the
// program ends as one that could not start.
void startUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        toolkitMessages(type, context, text);
        return;
    }
    std::fprintf(stderr, "orbelo32: %s\n", qPrintable(text));
    std::fflush(stderr);
    std::_Exit(kCannotStart);
}

// Hands the line's files to the program that runs. The exit status when it took them or
// refused them; none when no program runs.
std::optional<int> handOverFiles(const CommandLine& cl) {
    const HandOverResult handed = HandOver(AbsoluteFileArguments(cl.files));
    switch (handed.outcome) {
    case HandOverResult::NoneRuns:
        return std::nullopt;
    case HandOverResult::Handed:
        if (!cl.soundFont.isEmpty() || !cl.language.isEmpty())
            std::fprintf(
                stderr, "orbelo32: %s\n",
                qPrintable(QCoreApplication::translate(
                    "CommandLine", "--soundfont と --lang は動いている Orbelo32 "
                                   "には効きません (--new-instance でもう一つ起動します)")));
        return 0;
    case HandOverResult::Refused:
        break;
    }
    std::fprintf(stderr, "orbelo32: %s\n",
                 qPrintable(QCoreApplication::translate(
                                "CommandLine", "動いている Orbelo32 がファイルを受け取りません: %1")
                                .arg(handed.message)));
    return kCannotStart;
}

} // namespace

int RunOrbelo32(int argc, char** argv, const RunHooks& hooks) {
    if (const int rc = answerWithoutWindows(argc, argv); rc >= 0)
        return rc;

    toolkitMessages = qInstallMessageHandler(startUpMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(toolkitMessages);
    QApplication::setApplicationName(QStringLiteral("orbelo32"));
    // No application display name: Qt would add it to every window title ("Orbelo32 [a.obx]
    // — Orbelo32"); each window's caption is whole as the program sets it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    // The line again, without the options the application took for itself.
    const CommandLine cl = ParseCommandLine(QApplication::arguments().mid(1));
    Settings settings;
    chooseLanguage(cl, settings);
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "orbelo32: %s\n\n%s", qPrintable(cl.error), qPrintable(HelpText()));
        return kCannotStart;
    }

    // One jukebox per desktop session: with one running, the files go to it.
    const bool sessionBus = SessionBusExpected();
    if (sessionBus && !cl.newInstance) {
        if (const std::optional<int> rc = handOverFiles(cl))
            return *rc;
    }

    if (!QFileInfo::exists(settings.confFilePath()))
        settings.writeConf(ProgramSettings{});
    ProgramSettings ps = settings.readConf();
    if (!cl.soundFont.isEmpty())
        ps.soundFont = cl.soundFont;

    out::DeviceOptions deviceOptions;
    deviceOptions.synth.soundFont = ps.soundFont.toStdString();
    deviceOptions.synth.reset = SynthResetOf(ps.resetMode);
    deviceOptions.mapperPort = ps.mapperPort.toStdString();
    // The window comes first: the synthesizer readies itself while it is shown, and the first
    // Play waits for what is left of that.
    deviceOptions.openSynthInBackground = true;
    // The JACK ports follow a moment later, from the thread that watches the ports.
    deviceOptions.jackPortsLater = true;
    std::unique_ptr<out::SystemDevices> devices = out::SystemDevices::create(deviceOptions);
    seq::MonotonicClock clock;
    DesktopToolkit toolkit;

    ProgramEnvironment env;
    env.toolkit = &toolkit;
    env.devices = devices.get();
    env.clock = &clock;
    env.settings = ps;
    env.setSynthGain = [&devices](double gain) { devices->setSynthGain(gain); };
    env.setPortVolume = [&devices](double factor) { devices->setPortVolume(factor); };
    env.setSoundFont = [&devices](const QString& path) {
        devices->setSoundFont(QFile::encodeName(path).toStdString());
    };
    auto program = std::make_unique<Program>(env);
    toolkit.setDefaultOwner(&program->obMain());
    auto desktop =
        std::make_unique<DesktopIntegration>(program->jukebox(), sessionBus, cl.newInstance);
    if (desktop->anotherInstanceRuns()) {
        // Another program started at the same moment and took the player's name first.
        desktop.reset();
        if (const std::optional<int> rc = handOverFiles(cl)) {
            program.reset();
            return *rc;
        }
        // It has ended meanwhile.
        desktop = std::make_unique<DesktopIntegration>(program->jukebox(), sessionBus, true);
    }

    // A signal or the end of the session: the same shutdown, without questions, even while a
    // question is open (its event loop ends with the program's). Once the shutdown has
    // written what it keeps, nothing may hold the process up: should a routine that was
    // waiting for an answer not come back, the alarm ends the process.
    ShutdownSignals shutdownSignals([&program](int sig) {
        qCInfo(lcApp) << "signal" << sig << ": shutting down";
        program->jukebox().EndWithoutQuestions();
        ::alarm(kSecondsToEnd);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&program](QSessionManager&) { program->jukebox().EndWithoutQuestions(); });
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
    program->StartUpWithFiles(file, cl.files);
    if (hooks.shown && !program->jukebox().hasEnded())
        hooks.shown();
    // A signal may have ended the program during start-up (a message box was open).
    const int rc = program->jukebox().hasEnded() ? 0 : app.exec();
    desktop.reset();
    program.reset();
    return rc;
}

} // namespace orbelo::app
