#pragma once
// The program object: owns the shared state, the windows (OBMain, OBOption, FileApp,
// Propaty, ORBVersion), the sequencer commands and the toolkit interface, and holds the
// shared routines every window calls. One per process; everything runs on the GUI thread.

#include "state/Settings.h"
#include "state/SharedState.h"

#include "orbelo/sequencer/CommandFront.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orbelo::component {
class ControlFactory;
}
namespace orbelo::seq {
class DeviceList;
class Clock;
} // namespace orbelo::seq

namespace orbelo::app {

class FileApp;
class HelpViewer;
class Mci;
class OBMain;
class OBOption;
class ORBVersion;
class Propaty;
class Toolkit;
class TunestakCalls;

// What the program runs on; tests pass a capture device list, a manual clock and a front
// without playback threads.
// What to do with the list when the file it goes back to was changed by another program.
enum class WriteBackAnswer {
    Write,         // the file is as it was left here, or the user chose to overwrite it
    KeepTheirs,    // the other program's file stays
    SaveElsewhere, // ours goes under another name (the Save As dialog)
};

struct ProgramEnvironment {
    Toolkit* toolkit = nullptr;
    seq::DeviceList* devices = nullptr;
    const seq::Clock* clock = nullptr;
    seq::FrontOptions frontOptions;
    QString configFolder;      // empty: the user's configuration folder
    QStringList pluginFolders; // empty: the factory's default folders
    QString helpFolder;        // empty: the installed or built help pages
    ProgramSettings settings;  // the second settings file with the command line applied
    // Ends the process once ProgramEnd has run (default: leave the event loop).
    std::function<void()> endProcess;
};

class Program : public QObject, public SharedState {
    Q_OBJECT
public:
    explicit Program(ProgramEnvironment env);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up: windows created hidden, settings read, state set, devices listed, the data
    // file of the command line read, the main window shown (when `show`). `commandLine` is
    // the first program argument (the quote rule applies).
    void StartUp(const QString& commandLine, bool show = true);

    Toolkit& ui() { return *env_.toolkit; }
    TunestakCalls& Stak() { return *stak_; }
    Mci& mci() { return *mci_; }
    Settings& settings() { return settings_; }
    const ProgramEnvironment& environment() const { return env_; }
    orbelo::component::ControlFactory& factory() { return *factory_; }
    seq::DeviceList& devices() { return *env_.devices; }

    OBMain& obMain() { return *obMain_; }
    OBOption& obOption() { return *obOption_; }
    FileApp& fileApp() { return *fileApp_; }
    Propaty& propaty() { return *propaty_; }
    ORBVersion& orbVersion() { return *orbVersion_; }
    HelpViewer& helpViewer();

    // --- shared routines ------------------------------------------------------------------
    void UpdateCaption();
    void MarkChanged();
    void ClearChanged();
    qint16 PlayModeFlags() const;
    void ApplyPlayMode();
    static QString CutAtNul(const QString& text);
    QString EntryDisplayName(int showTitles, qint16 index);
    void ReadEnvFile();
    void WriteEnvFile();
    void AddRecentFile();
    void ListMidiDevices();
    // The shutdown sequence; runs once, then ends the process.
    void ProgramEnd();
    // The same shutdown when nobody can answer (a signal, the end of the desktop session):
    // no dialog is shown, messages go to the log, a list without a file name is not saved.
    void EndWithoutQuestions();
    bool hasEnded() const { return ended_; }

    // Writes the table to `path` and remembers what the file then holds.
    qint16 WriteTable(const QString& path);
    // Before the table is written back to DataPath: whether another program changed that file
    // since it was read or written here, and if so, what the user wants.
    WriteBackAnswer AskBeforeWriteBack();

    // The play table's message for a result code, in a message box titled "ファイルテーブル".
    void ShowTableError(qint16 code);
    static QString TableErrorText(qint16 code);

    // The file name a command line names: without its first and last character when it
    // starts with a double quote.
    static QString CommandLineFile(const QString& commandLine);

    // The program's title for message boxes.
    static QString AppTitle() { return QStringLiteral("Orbelo32"); }

    // Where a list goes that could not be written back over a file another program changed,
    // when nobody can be asked: beside it, `<name>-<date>-<time>.obx`, never over a file.
    static QString AsideName(const QString& path, const QDateTime& when);

private:
    // Shutdown's write of a named list to its file.
    void writeBackAtExit();

    ProgramEnvironment env_;
    Settings settings_;
    std::unique_ptr<orbelo::component::ControlFactory> factory_;
    std::unique_ptr<TunestakCalls> stak_;
    std::unique_ptr<Mci> mci_;
    // Windows, top-level: deleted explicitly in the destructor, after the sequencer.
    OBMain* obMain_ = nullptr;
    OBOption* obOption_ = nullptr;
    FileApp* fileApp_ = nullptr;
    Propaty* propaty_ = nullptr;
    ORBVersion* orbVersion_ = nullptr;
    HelpViewer* helpViewer_ = nullptr;
    bool ended_ = false;
    bool quiet_ = false;
};

} // namespace orbelo::app
