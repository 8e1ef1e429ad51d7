#pragma once
// The program put together: the jukebox (the model), the two controls it and the list editor
// use, and the windows that show it. One per process; everything runs on the GUI thread.
// The desktop's parts (player controls, seek keys) are added around it by the start-up.

#include "jukebox/Jukebox.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orbelo::component {
class Control;
class ControlFactory;
} // namespace orbelo::component

namespace orbelo::app {

class FileApp;
class HelpViewer;
class OBMain;
class OBOption;
class ORBVersion;
class LyricsWindow;
class ChannelWindow;
class Propaty;
class VolumeWindow;
class TrayIcon;

// What the program runs on; tests pass a capture device list, a manual clock and a front
// without playback threads.
struct ProgramEnvironment {
    Toolkit* toolkit = nullptr;
    seq::DeviceList* devices = nullptr;
    const seq::Clock* clock = nullptr;
    seq::FrontOptions frontOptions;
    QString configFolder;      // empty: the user's configuration folder
    QString stateFolder;       // empty: the user's state folder
    QString dataFolder;        // empty: the user's data folder (the demo list's copy)
    QString demoList;          // empty: the installed demo list, looked for
    QStringList pluginFolders; // empty: the factory's default folders
    QString helpFolder;        // empty: the installed or built help pages
    ProgramSettings settings;  // the second settings file with the command line applied
    QString cacheFolder;       // empty: the user's cache folder
    // Where the volume goes (see JukeboxEnvironment).
    std::function<void(double gain)> setSynthGain;
    std::function<void(double factor)> setPortVolume;
    std::function<void(const QString& path)> setSoundFont;
    // Ends the process once ProgramEnd has run (default: leave the event loop).
    std::function<void()> endProcess;
};

class Program {
public:
    explicit Program(ProgramEnvironment env);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up: the entry dialog placed under the main window, the jukebox's start (settings,
    // devices, the data file of the command line), the main window shown (when `show`).
    // `commandLine` is the first program argument (the quote rule applies).
    void StartUp(const QString& commandLine, bool show = true);
    // Start-up with the files of the command line (as given, relative to the current folder).
    // When the first is a MIDI file, the program starts empty and then plays a new list of
    // every MIDI file among them; an M3U list, it starts empty and then opens it as a new list;
    // otherwise it starts as usual with `dataFile` (the first file, as the usual start-up takes it)
    // and the others are left alone.
    void StartUpWithFiles(const QString& dataFile, const QStringList& files);

    Jukebox& jukebox() { return *jukebox_; }
    orbelo::component::ControlFactory& factory() { return *factory_; }

    // The windows. The dialogs are made when first needed, each as it would have been made at
    // start.
    OBMain& obMain() { return *obMain_; }
    OBOption& obOption();
    FileApp& fileApp() { return *fileApp_; }
    Propaty& propaty();
    ORBVersion& orbVersion();
    LyricsWindow& lyricsWindow();
    ChannelWindow& channelWindow();
    HelpViewer& helpViewer();
    VolumeWindow& volumeWindow();
    TrayIcon& trayIcon() { return *trayIcon_; }

private:
    void showRequested(WindowRequest which);

    ProgramEnvironment env_;
    std::unique_ptr<orbelo::component::ControlFactory> factory_;
    std::unique_ptr<Jukebox> jukebox_;
    // Windows, top-level: deleted explicitly in the destructor, after the jukebox's sequencer.
    OBMain* obMain_ = nullptr;
    OBOption* obOption_ = nullptr;
    FileApp* fileApp_ = nullptr;
    Propaty* propaty_ = nullptr;
    ORBVersion* orbVersion_ = nullptr;
    LyricsWindow* lyricsWindow_ = nullptr;
    ChannelWindow* channelWindow_ = nullptr;
    HelpViewer* helpViewer_ = nullptr;
    VolumeWindow* volumeWindow_ = nullptr;
    TrayIcon* trayIcon_ = nullptr;
    orbelo::component::Control* scratch_ = nullptr;
};

} // namespace orbelo::app
