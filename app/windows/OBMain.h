#pragma once
// The main window: the time display, the title and place of the loaded entry, the tempo
// slider, the transport bar and the menus; the transport logic and the File menu's data file
// commands. The play table control `Stak` lives here, invisible.
//
// Controls and menu items are public, named as the window's design names them, as the other
// windows and the tests reach them.

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QTimer;

namespace orbelo::component {
class Control;
}

namespace orbelo::app {

class MenuArray;
class Program;
class TransportBar;

class OBMain : public QMainWindow {
    Q_OBJECT
public:
    explicit OBMain(Program& program);
    ~OBMain() override;

    // --- controls -------------------------------------------------------------------------
    QLabel* TimmerCount = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* Temp = nullptr;
    TransportBar* MMControl1 = nullptr;
    QTimer* Timer1 = nullptr;
    orbelo::component::Control* StakControl = nullptr; // the play table control (hidden)

    // --- menus ----------------------------------------------------------------------------
    QMenu* file = nullptr;
    QAction* FileCreate = nullptr;
    QAction* FIleOpen = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileSaveAs = nullptr;
    QAction* FileEdit = nullptr;
    QAction* ProgEnd = nullptr;
    QMenu* Device = nullptr;
    QMenu* Option = nullptr;
    QAction* RANDAM = nullptr;
    QAction* REPEAT = nullptr;
    QAction* TimeForm = nullptr;
    QAction* DispTitle = nullptr;
    QAction* Reset = nullptr;
    QAction* IDC_PARAM = nullptr;
    QAction* Volume = nullptr;
    QMenu* Help = nullptr;
    QAction* HelpMokuji = nullptr;
    QAction* Version = nullptr;
    MenuArray& DataFile() { return *dataFile_; }
    MenuArray& MidiDevice() { return *midiDevice_; }

    // --- routines -------------------------------------------------------------------------
    // Fetches an entry (direction 1 next, 0 previous) and loads it; 1 when it was fetched
    // normally.
    int LoadNextSong(qint16 direction);
    void ShowTime();
    void MenuAction(bool flg);
    // Why a file the sequencer could not open cannot be played, in the user's words.
    static QString WhyNotPlayable(const QString& path);

    // Transport handlers (the cancel argument is ignored).
    void MMControl1_PlayClick(qint16 Cancel = 0);
    void MMControl1_PauseClick(qint16 Cancel = 0);
    void MMControl1_StopClick(qint16 Cancel = 0);
    void MMControl1_StepClick(qint16 Cancel = 0);
    void MMControl1_BackClick(qint16 Cancel = 0);
    void MMControl1_Done(int code);
    void Timer1_Timer();
    void Temp_Change();
    void Label1_Click();

    // Option, Device and Help menus.
    void RANDAM_Click();
    void REPEAT_Click();
    void TimeForm_Click();
    void DispTitle_Click();
    void Reset_Click();
    void IDC_PARAM_Click();
    void Volume_Click();
    void MidiDevice_Click(int index);
    void HelpMokuji_Click();
    void Version_Click();

    // File menu and the data file routines.
    int FileLoadFunc(QString& fname);
    int FileSaveFunc(bool dlgOpen);
    void FileSave_Click();
    void FileCreate_Click();
    void FIleOpen_Click();
    void FileSaveAs_Click();
    void FileEdit_Click();
    void DataFile_Click(int index);
    void ProgEnd_Click();

    // Start-up step 5: the time display in remaining-time mode.
    void startState();
    // Shutdown step 2: the sequencer closed, the timer off.
    void shutDown();

signals:
    // The play state or the loaded entry changed (the desktop's player controls follow).
    void playerStateChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // KeptTheirs: the file had been changed by another program, the user kept that, and the
    // list is now what the file holds.
    enum class SaveOutcome { Saved, KeptTheirs, Cancelled, Failed };
    static bool savedOrKept(SaveOutcome o) {
        return o == SaveOutcome::Saved || o == SaveOutcome::KeptTheirs;
    }
    // FileSaveFunc with its outcome.
    SaveOutcome saveTable(bool dlgOpen);
    // A play table control of its own that a data file is read into first (made when first
    // needed).
    orbelo::component::Control* scratchTable();
    int loadFile(QString& fname, bool saveFirst);
    void showEditor();
    void buildControls();
    void buildMenus();
    void setButtons(int prev, int next, int play, int pause, int back, int step, int stop);
    void setLabel2();
    // The title label: the loaded entry's name, or the name marked as a file that cannot be
    // played, with the reason as its tooltip.
    void showEntryName(const QString& name);
    // While the list plays, an entry whose file could not be opened is passed over: the next
    // entries of the play order are loaded until one opens. 1 when one did; 0 when the play
    // order ended (its first entry is loaded, nothing plays) or none of the list could be
    // opened.
    int passOverUnplayable();

    Program& program_;
    std::unique_ptr<MenuArray> dataFile_;
    std::unique_ptr<MenuArray> midiDevice_;
    orbelo::component::Control* scratchControl_ = nullptr;
    // Why the loaded entry's file could not be opened (empty: it is open), and its path.
    QString openFailure_;
    QString loadedPath_;
};

} // namespace orbelo::app
