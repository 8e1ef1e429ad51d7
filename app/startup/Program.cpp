/*
 * Assembles and owns one program: a control factory, two hidden play-table controls, the Jukebox
 * model built from the environment, the main window, the tray icon and the file dialog. The other
 * windows are made on first use. Each of those except the lyrics and channel windows is connected
 * to the jukebox's ended signal, so it hides or closes when the program ends. The jukebox's
 * windowRequested and entryDialogRequested signals come back here through showRequested and
 * propaty(). The destructor deletes the tray icon first, then the jukebox, then the windows, so
 * that nothing is left that could notify a deleted window.
 */
#include "startup/Program.h"

#include "desktop/MidiArguments.h"
#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/Logging.h"
#include "windows/HelpViewer.h"
#include "windows/MusicWindows.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"
#include "windows/TrayIcon.h"
#include "windows/VolumeWindow.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include <QFont>

namespace orbelo::app {

namespace {

// The Windows font of the window designs is not on Linux: a Japanese font takes its place.
void substituteJapaneseFonts() {
    // Each Program constructor calls this, but the static flag makes the font substitution happen
    // only once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList cjk{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                          QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")};
    // Each of these design font names is mapped to the same list of fonts, which Qt tries in
    // order.
    for (const char* name : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS PGothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

// A play table control, hidden (it has no face at run time).
orbelo::component::Control* makeTable(orbelo::component::ControlFactory& factory) {
    // The factory fills in this text when creation fails.
    QString error;
    orbelo::component::Control* c =
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error);
    // On failure the result is null and only logged. Callers must cope with a null control: the
    // constructor checks stak, and scratch_ is passed on as it is.
    if (c)
        c->hide();
    else
        qCCritical(lcApp) << "the play table control cannot be created:" << error;
    return c;
}

} // namespace

Program::Program(ProgramEnvironment env) : env_(std::move(env)) {
    substituteJapaneseFonts();
    // With no plugin folders given, the factory's default constructor chooses the folders.
    factory_ = env_.pluginFolders.isEmpty()
                   ? std::make_unique<orbelo::component::ControlFactory>()
                   : std::make_unique<orbelo::component::ControlFactory>(env_.pluginFolders);
    // The play table and the scratch table a data file is read into first.
    orbelo::component::Control* stak = makeTable(*factory_);
    // scratch_ is never reparented, so Program deletes it itself in the destructor.
    scratch_ = makeTable(*factory_);

    // The jukebox gets a copy of each environment field except pluginFolders and helpFolder, which
    // only Program uses.
    JukeboxEnvironment je;
    je.toolkit = env_.toolkit;
    je.devices = env_.devices;
    je.clock = env_.clock;
    je.frontOptions = env_.frontOptions;
    je.configFolder = env_.configFolder;
    je.stateFolder = env_.stateFolder;
    je.dataFolder = env_.dataFolder;
    je.demoList = env_.demoList;
    je.settings = env_.settings;
    je.cacheFolder = env_.cacheFolder;
    je.setSynthGain = env_.setSynthGain;
    je.setPortVolume = env_.setPortVolume;
    je.setSoundFont = env_.setSoundFont;
    je.endProcess = env_.endProcess;
    // Either control may be null at this point if the factory failed.
    jukebox_ = std::make_unique<Jukebox>(je, stak, scratch_);

    // The windows, hidden; the play table control lives on the main window, invisible.
    obMain_ = new OBMain(*jukebox_);
    if (stak) {
        // As a child of the main window, the play-table control is deleted together with obMain_.
        stak->setParent(obMain_);
        stak->hide();
        obMain_->StakControl = stak;
    }
    // The tray icon's parent is the main window, but the destructor deletes it first, before the
    // jukebox it follows.
    trayIcon_ = new TrayIcon(*jukebox_, obMain_);
    fileApp_ = new FileApp(*jukebox_);
    fileApp_->setAnchor(obMain_);
    QObject::connect(jukebox_.get(), &Jukebox::ended, fileApp_, &QWidget::hide);
    // The jukebox is the context object, so these lambdas are disconnected when the jukebox is
    // destroyed and cannot reach a Program that is being torn down.
    QObject::connect(jukebox_.get(), &Jukebox::windowRequested, jukebox_.get(),
                     [this](WindowRequest which) { showRequested(which); });
    QObject::connect(jukebox_.get(), &Jukebox::entryDialogRequested, jukebox_.get(),
                     [this](qint16 index) { propaty().showEntry(index); });
}

Program::~Program() {
    // The tray icon first: it follows the jukebox.
    delete trayIcon_;
    // The sequencer first: closing its aliases may still post notices.
    jukebox_.reset();
    delete helpViewer_;
    delete volumeWindow_;
    delete orbVersion_;
    delete lyricsWindow_;
    delete channelWindow_;
    delete propaty_;
    delete fileApp_;
    delete obOption_;
    // Deleting the main window also deletes the play-table control parented to it.
    delete obMain_;
    delete scratch_;
}

OBOption& Program::obOption() {
    // Lazy creation: the dialog is made, anchored to the main window and connected to ended only
    // once; later calls return the same object.
    if (!obOption_) {
        obOption_ = new OBOption(*jukebox_);
        obOption_->setAnchor(obMain_);
        QObject::connect(jukebox_.get(), &Jukebox::ended, obOption_, &QWidget::hide);
    }
    return *obOption_;
}

Propaty& Program::propaty() {
    if (!propaty_) {
        propaty_ = new Propaty(*jukebox_);
        propaty_->setAnchor(obMain_);
        QObject::connect(jukebox_.get(), &Jukebox::ended, propaty_, &QWidget::hide);
    }
    return *propaty_;
}

ORBVersion& Program::orbVersion() {
    if (!orbVersion_) {
        // Unlike the option and entry dialogs, the version window gets no anchor.
        orbVersion_ = new ORBVersion();
        QObject::connect(jukebox_.get(), &Jukebox::ended, orbVersion_, &QWidget::hide);
    }
    return *orbVersion_;
}

LyricsWindow& Program::lyricsWindow() {
    // These two windows get no ended connection here.
    if (!lyricsWindow_)
        lyricsWindow_ = new LyricsWindow(*jukebox_);
    return *lyricsWindow_;
}

ChannelWindow& Program::channelWindow() {
    if (!channelWindow_)
        channelWindow_ = new ChannelWindow(*jukebox_);
    return *channelWindow_;
}

HelpViewer& Program::helpViewer() {
    if (!helpViewer_) {
        helpViewer_ = new HelpViewer(env_.helpFolder);
        // The help and volume windows are closed at the end, whereas the dialogs are only hidden.
        QObject::connect(jukebox_.get(), &Jukebox::ended, helpViewer_, &QWidget::close);
    }
    return *helpViewer_;
}

VolumeWindow& Program::volumeWindow() {
    if (!volumeWindow_) {
        volumeWindow_ = new VolumeWindow(*jukebox_);
        QObject::connect(jukebox_.get(), &Jukebox::ended, volumeWindow_, &QWidget::close);
    }
    return *volumeWindow_;
}

// Each window is placed to the right of the main window, except the lyrics window, which goes
// below it. An Editor request does nothing here.
void Program::showRequested(WindowRequest which) {
    switch (which) {
    case WindowRequest::Version:
        ShowBeside(&orbVersion(), obMain_, Beside::Right);
        break;
    case WindowRequest::Help: {
        HelpViewer& viewer = helpViewer();
        ShowBeside(&viewer, obMain_, Beside::Right);
        // The contents page is shown after the window has been placed.
        viewer.showContents();
        break;
    }
    case WindowRequest::Options:
        ShowBeside(&obOption(), obMain_, Beside::Right);
        break;
    case WindowRequest::Volume:
        ShowBeside(&volumeWindow(), obMain_, Beside::Right);
        // The second call to volumeWindow() returns the same instance that was just placed.
        volumeWindow().activateWindow();
        break;
    case WindowRequest::Editor:
        break; // the list editor shows itself
    case WindowRequest::Lyrics:
        ShowBeside(&lyricsWindow(), obMain_, Beside::Below);
        break;
    case WindowRequest::Channels:
        ShowBeside(&channelWindow(), obMain_, Beside::Right);
        break;
    }
}

void Program::StartUp(const QString& commandLine, bool show) {
    jukebox_->StartUp(commandLine);
    // The main window is shown only if start-up did not already end the jukebox, so a program that
    // ended during start-up leaves no window on screen.
    if (show && !jukebox_->hasEnded())
        obMain_->show();
}

} // namespace orbelo::app

namespace orbelo::app {

// Only the first path decides the case. For ["a.mid", "b.txt"], the first is a MIDI file, so the
// program starts empty and plays MidiFilesAmong(paths). The M3U test uses KindOfDrop and the MIDI
// test uses KindOfFile.
void Program::StartUpWithFiles(const QString& dataFile, const QStringList& files) {
    const QStringList paths = AbsoluteFileArguments(files);
    if (!paths.isEmpty() && KindOfDrop(paths.constFirst()) == DropKind::M3uList) {
        // StartUp shows the main window, with its default show, before the M3U list is opened.
        StartUp(QString());
        jukebox_->openM3u(paths.constFirst());
        return;
    }
    if (paths.isEmpty() || KindOfFile(paths.constFirst()) != FileKind::MidiFile) {
        // The usual start-up gets dataFile as given, not its absolute form from paths; an empty
        // file list also comes here.
        StartUp(dataFile);
        return;
    }
    StartUp(QString());
    jukebox_->playNewList(MidiFilesAmong(paths));
}

} // namespace orbelo::app
