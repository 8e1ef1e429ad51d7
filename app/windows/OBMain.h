#pragma once
// The main window: a view of the jukebox. It shows the time, the title and place of the
// loaded entry, the tempo slider and the transport bar, and carries the menus; each handler
// is a short call into the jukebox, and refresh() sets every enabled state, check mark and
// label from it.
//
// Controls and menu items are public, named as the window's design names them, for the
// tests; no other window reaches them.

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

class Jukebox;
class MenuArray;
class TransportBar;

class OBMain : public QMainWindow {
    Q_OBJECT
public:
    explicit OBMain(Jukebox& jukebox);
    ~OBMain() override;

    Jukebox& jukebox() { return jukebox_; }

    // --- controls -------------------------------------------------------------------------
    QLabel* TimmerCount = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* Temp = nullptr;
    TransportBar* MMControl1 = nullptr;
    QTimer* Timer1 = nullptr; // the jukebox's 500 ms timer, on while a piece plays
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
    QAction* ChooseSoundFont = nullptr; // SoundFont...
    QMenu* SystemSoundFonts = nullptr;  // the system's SoundFonts
    QMenu* Option = nullptr;
    QAction* RANDAM = nullptr;
    QAction* REPEAT = nullptr;
    QAction* TimeForm = nullptr;
    QAction* DispTitle = nullptr;
    QAction* Reset = nullptr;
    QAction* IDC_PARAM = nullptr;
    QAction* Volume = nullptr;
    QAction* ResumeInside = nullptr;  // 曲の途中から再開
    QAction* KeepLoops = nullptr;     // ループを守る
    QAction* MatchLoudness = nullptr; // 音量をそろえる
    QAction* TrayIconItem = nullptr;  // the icon in the tray
    QAction* NotifyItem = nullptr;    // a desktop notification for each new piece
    QMenu* Help = nullptr;
    QAction* HelpMokuji = nullptr;
    QAction* Version = nullptr;
    // 表示(V): what the program shows of the music and how it shapes it.
    QMenu* View = nullptr;
    QAction* ShowLyrics = nullptr;
    QAction* ShowChannels = nullptr;
    QMenu* Transpose = nullptr;
    QAction* TransposeUp = nullptr;
    QAction* TransposeDown = nullptr;
    QAction* TransposeReset = nullptr;
    // The seek keys (Ctrl+Left back, Ctrl+Right forward), window-wide, in no menu.
    QAction* SeekBack = nullptr;
    QAction* SeekForward = nullptr;
    MenuArray& DataFile() { return *dataFile_; }
    MenuArray& MidiDevice() { return *midiDevice_; }

    // Sets the controls from the jukebox: enabled states, check marks, labels, caption.
    void refresh();

    // --- routines (the jukebox's) -----------------------------------------------------------
    int LoadNextSong(qint16 direction);
    void ShowTime();
    int FileLoadFunc(QString& fname);
    int FileSaveFunc(bool dlgOpen);

    // --- handlers (each a call into the jukebox) ------------------------------------------
    void MMControl1_PlayClick(qint16 Cancel = 0);
    void MMControl1_PauseClick(qint16 Cancel = 0);
    void MMControl1_StopClick(qint16 Cancel = 0);
    void MMControl1_StepClick(qint16 Cancel = 0);
    void MMControl1_BackClick(qint16 Cancel = 0);
    void MMControl1_Done(int code);
    void Timer1_Timer();
    void Temp_Change();
    void Label1_Click();

    void RANDAM_Click();
    void REPEAT_Click();
    void TimeForm_Click();
    void DispTitle_Click();
    void Reset_Click();
    void IDC_PARAM_Click();
    void Volume_Click();
    void ResumeInside_Click();
    void KeepLoops_Click();
    void ChooseSoundFont_Click();
    void MatchLoudness_Click();
    void TrayIconItem_Click();
    void NotifyItem_Click();
    void MidiDevice_Click(int index);
    void HelpMokuji_Click();
    void Version_Click();
    void ShowLyrics_Click();
    void ShowChannels_Click();
    void TransposeUp_Click();
    void TransposeDown_Click();
    void TransposeReset_Click();

    void FileSave_Click();
    void FileCreate_Click();
    void FIleOpen_Click();
    void FileSaveAs_Click();
    void FileEdit_Click();
    void DataFile_Click(int index);
    void ProgEnd_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Files from a file manager: handed to the jukebox (openDropped).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void showRecentFiles();
    void showDevices();
    void showSystemSoundFonts();
    void showTitle();

    Jukebox& jukebox_;
    std::unique_ptr<MenuArray> dataFile_;
    std::unique_ptr<MenuArray> midiDevice_;
};

} // namespace orbelo::app
