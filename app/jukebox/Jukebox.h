#pragma once
// The jukebox: the program's state and its play logic, with no widget in it. Windows show it
// and call its operations; the desktop's player controls, the command line and every feature
// do the same, never a button or a check mark. Every change is announced by a signal, and
// which transport button and menu item is enabled is derived from the state here
// (enabledControls()), in one place.
//
// The names of the shared state and of the routines are the program's own (PlayIndex,
// LoadNextSong, FileLoadFunc ...). The sequencer's command strings (Mci) are private to it;
// questions go through the Toolkit interface; the play table is called through TunestakCalls.

#include "controls/TunestakCalls.h"
#include "jukebox/LeftOut.h"
#include "jukebox/LevelMatch.h"
#include "jukebox/MovedFiles.h"
#include "jukebox/ResumePoints.h"
#include "jukebox/Settings.h"
#include "jukebox/SharedState.h"

#include "orbelo/component/DRowlux.h"
#include "orbelo/outputs/SoundFontPresets.h"
#include "orbelo/sequencer/CommandFront.h"
#include "orbelo/sequencer/SongTexts.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace orbelo::seq {
class DeviceList;
class Clock;
class Player;
} // namespace orbelo::seq

namespace orbelo::app {

class Mci;
class Toolkit;

// Where the loaded piece stands.
enum class Transport {
    Nothing, // no piece has been loaded
    Loaded,  // loaded and stopped (at its start, or where a stop left it)
    Playing,
    Paused,
};

// What the play state allows; the windows set their controls from it.
struct EnabledControls {
    // The transport bar's buttons in their order: Prev, Next, Play, Pause, Back, Step, Stop.
    std::array<bool, 7> buttons{};
    // New, Open, Save, Save As, Random, Reset, the play settings and the recent files: off
    // while a piece plays or is paused.
    bool fileCommands = true;
    // Edit list: once a list was read or made, and not while a piece plays.
    bool editList = false;
    bool operator==(const EnabledControls&) const = default;
};

// One item of the list editor's entry list: its text, font type (1: the entry has a title)
// and colour (the entry's group), as the entry list takes it.
using EditorItem = component::RowluxItem;

// The list editor's items as a whole: the texts, font types and colours of EditorItem in
// lists of their own, as the entry list keeps them (it takes the texts without a copy).
struct EditorList {
    QList<QString> texts;
    QList<qint16> fontTypes;
    QList<qint16> colours;
    void reserve(qsizetype n) {
        texts.reserve(n);
        fontTypes.reserve(n);
        colours.reserve(n);
    }
    void append(QString text, qint16 fontType, qint16 colour) {
        texts.append(std::move(text));
        fontTypes.append(fontType);
        colours.append(colour);
    }
};

// A new entry of the table: a file and what the list it came from said of it.
struct NewEntry {
    QString path;
    QString title;
    qint32 flag = 0;
    qint16 priority = 0;
    qint16 group = 0;
};

// How the list editor takes part in adding files: it shows each new entry and the progress.
struct AddSteps {
    // Entry `index` is new in the table; false: the editor could not show it (the entry is
    // taken back out and the adding stops).
    std::function<bool(qint16 index, const EditorItem& item)> shown;
    // The work's length in entries, each step, the end; a step's false stops the work there.
    std::function<void(int total)> begin;
    std::function<bool(int done)> step;
    std::function<void()> end;
    // Entry `i` of the batch was added (the list editor's picker lets go of its file).
    std::function<void(int i)> added;
};

// The switches of the options dialog.
enum class PlaySwitch { Random, Repeat, Group, Priority };

// Windows the jukebox asks to be shown (each window shows itself when asked).
enum class WindowRequest { Options, Editor, Version, Help, Lyrics, Channels, Volume };

// The title a MIDI file gives itself (its first track's name), read from the start of the
// file alone; empty when it has none or is no readable MIDI file.
QString FileOwnTitle(const QString& path);

// One channel as the channel window shows it.
struct ChannelView {
    int program = -1;    // the last program change of the piece up to where it stands; -1 none
    bool drums = false;  // channel 10
    QString instrument;  // the SoundFont's name for it, when the piece plays on the synthesizer
    quint32 struck = 0;  // notes struck so far
    quint8 velocity = 0; // of the last one
    bool muted = false;
    bool soloed = false;
};

// An entry as the entry dialog shows it.
struct EntryData {
    qint16 group = 0;
    qint16 priority = 0;
    QString title;
    QString base;   // the file name
    QString folder; // the file's folder, ended by a slash
};

// What write-back does with a file another program changed.
enum class WriteBackAnswer {
    Write,         // the file is as it was left here, or the user chose to overwrite it
    KeepTheirs,    // the other program's file stays
    SaveElsewhere, // ours goes under another name (the Save As dialog)
};

// What the jukebox runs on; tests pass a capture device list, a manual clock and a front
// without playback threads.
struct JukeboxEnvironment {
    Toolkit* toolkit = nullptr;
    seq::DeviceList* devices = nullptr;
    const seq::Clock* clock = nullptr;
    seq::FrontOptions frontOptions;
    QString configFolder;     // empty: the user's configuration folder
    QString stateFolder;      // empty: the user's state folder (where lists resume)
    QString dataFolder;       // empty: the user's data folder (where the demo list is copied)
    QString demoList;         // empty: the installed demo list, looked for where data is
    ProgramSettings settings; // orbelo32.conf with the command line applied
    QString cacheFolder;      // empty: the user's cache folder (the pieces' loudness)
    // Where the volume goes: the built-in synthesizer's gain, and the factor (0 to 1) the
    // channel volume of the other ports is scaled by. Unset: nowhere (tests without sound).
    std::function<void(double gain)> setSynthGain;
    std::function<void(double factor)> setPortVolume;
    // The built-in synthesizer's SoundFont, from the next open of device 0 on.
    std::function<void(const QString& path)> setSoundFont;
    // Ends the process once ProgramEnd has run.
    std::function<void()> endProcess;
};

class Jukebox : public QObject, public SharedState {
    Q_OBJECT
public:
    // `stak` is the play list's control; `scratch` a second play table a data file is read
    // into first.
    Jukebox(JukeboxEnvironment env, component::Control* stak, component::Control* scratch);
    ~Jukebox() override;
    Jukebox(const Jukebox&) = delete;
    Jukebox& operator=(const Jukebox&) = delete;

    TunestakCalls& Stak() { return stak_; }
    // The number of entries the play table holds.
    qint16 tableSize() { return stak_.GetSize(); }
    Toolkit& ui() { return *env_.toolkit; }
    Settings& settings() { return settings_; }
    const JukeboxEnvironment& environment() const { return env_; }
    seq::DeviceList& devices() { return *env_.devices; }
    // The sequencer's command front (for looks that are no command of the program).
    seq::CommandFront& front();
    // Every sequencer command sent, in order (tests and diagnostics); null: not recorded.
    void setCommandLog(QStringList* log);

    // --- start and end --------------------------------------------------------------------
    // Settings read, state set, devices listed, the data file of `commandLine` read (the
    // quote rule applies). The windows exist and listen before this runs.
    void StartUp(const QString& commandLine);
    // The shutdown; runs once, then ends the process.
    void ProgramEnd();
    // The same when nobody can answer (a signal, the end of the session, the desktop's
    // Quit): no question, messages to the log; a list changed on disk by another program
    // stays and ours is written beside it; a list without a file name is kept in the data
    // folder under a dated name and offered at the next start. It also ends a shutdown that
    // waits for an answer: the routine waiting for it returns without another write.
    void EndWithoutQuestions();
    bool hasEnded() const { return ended_; }
    // A list kept at an end without questions, offered once: opened when the user wants it.
    void offerKeptLists();
    // The folder lists without a name are kept in.
    QString keptListsFolder() const;

    // --- what the windows show ------------------------------------------------------------
    Transport transport() const;
    EnabledControls enabledControls() const;
    bool canStep() const { return enabledControls().buttons[5]; }
    bool canGoBack() const { return enabledControls().buttons[4]; }
    QString caption() const;
    QString timeText() const { return timeText_; }
    // The loaded entry's name as the title label shows it (marked when it cannot be
    // played), and its tooltip (which says so while the sound server is waited for).
    QString titleText() const { return titleText_; }
    QString titleTip() const;
    // "3/12": the place of the loaded entry in the play order.
    QString placeText() const { return placeText_; }
    // Why the loaded entry's file could not be opened; empty when it is open.
    QString openFailure() const { return openFailure_; }
    // The loaded entry's file is missing and the search for it has not ended yet: it is
    // loaded once found (or not), and plays then if Play was pressed meanwhile.
    bool awaitingSearch() const { return awaitingSearch_; }
    // The search for the list's moved files.
    MovedFiles& movedFiles() { return *moved_; }
    bool remainingTime() const { return remainingTime_; }
    int tempoSlider() const { return tempoSlider_; }

    // --- the transport ----------------------------------------------------------------------
    // Fetches an entry (direction 1 next, 0 previous) and loads it; 1 when it was fetched
    // normally.
    int LoadNextSong(qint16 direction);
    void ShowTime();
    void play();
    void pause();
    void stop();
    void step();
    void back();
    // A completion notice of the sequencer (normally delivered by the jukebox itself).
    void Done(int code);
    // The piece plays, but its sound server went away: the place is held until the server
    // is back, and the piece goes on from there; a server that stays away stops it with a
    // message. The desktop shows it as paused.
    bool waitingForSound() const { return waitingForSound_; }
    // What the user is told when the output cannot sound: for a sound server that does not
    // answer, the servers tried (`tried`) and what to do; else the sequencer's text for
    // `code`, with `detail` (the output's own words) under it.
    static QString NoSoundText(int code, const QStringList& tried, const QString& detail);
    // The sequencer's six failure texts, selected by error number.
    static QString SequencerErrorText(int code);
    // The 500 ms tick while a piece plays.
    void timerTick();
    // The tempo slider reports its value (a move, the end of a drag, a change by code).
    void tempoSliderMoved(int value);
    // The tempo slider set by code (the desktop's rate): as a move of the slider.
    void setTempoSlider(int value);
    // Reset: the tempo back to the middle, the play order from its start.
    void reset();
    // Random, repeat: nothing while the table is empty.
    void toggleRandom();
    void toggleRepeat();
    void setRemainingTime(bool on);
    void setShowTitles(bool on);
    // The Device menu's item k (0: Mapper).
    void chooseDevice(int k);
    // Whether device `d` is there now; a port that went away keeps its number (and its item,
    // hidden) so that the numbers of the others stay as they are.
    bool devicePresent(int d) const;
    // The device list changed (ports came or went): the menu follows, and when the port in
    // use went away the piece stops and the built-in synthesizer takes over, with a message.
    void followDevices();
    // The device list is about to be shown: ports looked for only on demand (JACK's) are
    // looked for now, and followed from then on.
    void lookAtDevices();
    // The volume control program of the desktop.
    void startVolumeControl();
    // The volume, 0 to 1, kept in orbelo32.conf: the built-in synthesizer's gain on a cubic
    // curve (as the desktop's mixers show theirs), 1 being kMaxGain; unset, the synthesizer's
    // default gain. The other ports' channel volumes are scaled down below that default.
    double volume() const;
    void setVolume(double volume);
    static double GainOfVolume(double volume);
    static double VolumeOfGain(double gain);
    // The synthesizer's gain now in force (the volume, and the loaded piece's level).
    double synthGain() const { return synthGain_; }
    // Level matching (a setting of orbelo32.conf): each piece plays at the same loudness,
    // once it has been measured; until then at the volume's gain.
    bool matchLoudness() const { return env_.settings.matchLoudness; }
    void setMatchLoudness(bool on);
    LevelMatch& levels() { return *levels_; }
    // The tray icon and the desktop notification of each new piece (settings of
    // orbelo32.conf). Closing the main window hides it while the tray icon is on and the
    // desktop shows it (trayShown: reported by the icon).
    bool trayIcon() const { return env_.settings.tray; }
    void setTrayIcon(bool on);
    bool notifications() const { return env_.settings.notify; }
    void setNotifications(bool on);
    void setTrayShown(bool shown) { trayShown_ = shown; }
    bool closeHidesWindow() const { return trayIcon() && trayShown_; }
    // The main window shown again, or hidden (the tray icon asks).
    void requestWindowShown(bool shown) { emit windowShownRequested(shown); }
    // Reopening a list inside the piece it was closed in (a setting of orbelo32.conf).
    bool resumeInsidePiece() const { return env_.settings.resumeInsidePiece; }
    void setResumeInsidePiece(bool on);

    // --- the SoundFont ------------------------------------------------------------------------
    // The built-in synthesizer's SoundFont (orbelo32.conf's soundfont=; empty: the default).
    QString soundFont() const { return env_.settings.soundFont; }
    // Another SoundFont: checked first (a file that is no SoundFont is refused with a message
    // and the current one stays); kept in orbelo32.conf; a piece playing through the
    // synthesizer goes on from where it is with the new sounds. False when refused.
    bool setSoundFont(const QString& path);
    // The SoundFonts the system offers (/usr/share/sounds/sf2, sf3), by name.
    static QStringList SystemSoundFonts();
    // A SoundFont's first bytes: "RIFF", a size, "sfbk".
    static bool IsSoundFontFile(const QString& path);

    // --- shaping and showing the music -------------------------------------------------------
    // Transpose in semitones (-12..12), kept across pieces until changed; drums never move.
    int transpose() const { return transpose_; }
    void setTranspose(int semitones);
    void transposeBy(int delta) { setTranspose(transpose_ + delta); }
    static constexpr int kMaxTranspose = 12;
    // Channels 0..15 muted or soloed, kept across seeks, tempo changes and pieces.
    bool channelMuted(int ch) const { return (muted_ >> ch) & 1; }
    bool channelSoloed(int ch) const { return (soloed_ >> ch) & 1; }
    void setChannelMuted(int ch, bool on);
    void setChannelSoloed(int ch, bool on);
    ChannelView channel(int ch);
    // The preset names of the SoundFont in use, read once for each SoundFont.
    const out::PresetNames& presetNames();
    // A piece's marked loop is kept (played loop-count times, then faded out) when it is the
    // only piece repeating, or always with this switch (ループを守る).
    bool keepLoops() const { return env_.settings.keepLoops; }
    // Whether files added in the list editor take their own title as the entry's title.
    bool titlesFromFiles() const { return env_.settings.titlesFromFiles; }
    void setTitlesFromFiles(bool on);
    // The title a file added now gets: its own title when titlesFromFiles() is on, else none.
    QString titleForNewEntry(const QString& path);
    // A file's own title, read once while the program runs; empty: it has none.
    QString ownTitleOf(const QString& path);
    void setKeepLoops(bool on);
    // The loaded piece's texts (its own title, copyright, lyrics) and its lyrics in lines.
    const seq::SongTexts& songTexts() const { return texts_; }
    const std::vector<seq::LyricLine>& lyricLines() const { return lyricLines_; }
    // The loaded entry's file's own title; empty when the file names none.
    QString fileTitle() const { return QString::fromStdString(texts_.title); }

    // Seeking within the loaded piece (the seek keys, the desktop's player controls). The
    // seek goes without a completion notice.
    bool canSeek() const;
    // The play position in ms: the sequencer's own answer, else the last polled one.
    qint64 position();
    bool seekTo(qint64 ms);
    // Moves the position by `deltaMs`: before the start is the start; at or past the end the
    // next entry is loaded (as Next), as a desktop player does.
    bool seekBy(qint64 deltaMs);
    // Milliseconds one press of a seek key moves.
    static constexpr int kSeekKeyMs = 5000;

    // The main window brought to the front (the desktop asked for it).
    void requestRaise() { emit raiseRequested(); }

    // --- data files ---------------------------------------------------------------------------
    int FileLoadFunc(QString& fname);
    int FileSaveFunc(bool dlgOpen);
    void save();
    void saveAs();
    void newList();
    void open();
    void openRecent(int index);
    void editList();
    // Replaces the table with a new, unnamed list of `midiFiles` and plays its first entry. A
    // changed table is saved first; when that save is cancelled nothing changes and the
    // result is false.
    bool playNewList(const QStringList& midiFiles);
    // The title of the loaded entry (its file name when it has none), whatever the menu shows.
    QString loadedPieceTitle();
    // Files dropped on the main window (absolute paths). The first play list among them opens:
    // a data file as File -> Open opens it (the changed list's question first), an M3U list
    // as openM3u. Without one, the MIDI files and the MIDI files of the folders make a new
    // list that plays, as on the command line. Files that are none of these are counted in
    // one message.
    void openDropped(const QStringList& paths);
    // The M3U list of another player as a new, unnamed list (its #EXTINF titles as the
    // entries' titles), loaded at its first entry and not playing. The changed table is saved
    // first (unless `saveFirst` is false: the user chose to drop the edits), as for a new list
    // of MIDI files. False when the list stayed as it was.
    bool openM3u(const QString& path, bool saveFirst = true);
    // Adds files to the table before entry `at` (negative or past the end: at the end) as the
    // list editor's Add does: MIDI files, the MIDI files of folders (sorted by name, through
    // the subfolders), the entries of data files and M3U lists. Marks the table changed.
    // Returns the number of entries added. What is not added is told in one message at the
    // end (tellLeftOut).
    int addFilesAt(const QStringList& paths, qint16 at, const AddSteps& steps);
    // A file of a batch the play table refused with `code`, noted in `leftOut` by its reason.
    void noteRefused(LeftOut& leftOut, const QString& path, qint16 code);
    // Tells what a batch of new entries left out, in one message: the play table's own
    // message when it refused one file and that is all, the count of files that are no MIDI
    // files when that is all, else the files by reason (a few named each, the rest counted).
    void tellLeftOut(const LeftOut& leftOut);
    static QString LeftOutText(const LeftOut& leftOut);
    // The list editor was closed: the play order starts again when the list changed, and the
    // next entry is loaded.
    void finishEditing();
    // Options accepted: the switches and numbers go to the play table; the order restarts.
    void acceptOptions();

    // --- the list editor's and the entry dialog's edits ------------------------------------
    // Each is the dialog's handler's steps, in their order, with their messages: the editor's
    // items follow by entryRemoving / entriesClearing (before the table's call) and the
    // others by entryRemoved, entryInserted, entriesCleared, entryTitled, entryGrouped.
    // The files picked in the list editor (whatever they hold), added at the end of the
    // table; the table marked edited. Returns the number added.
    int addPickedFiles(const QStringList& paths, const AddSteps& steps);
    // The entries `indexes` (highest first) deleted, or cut onto the cut buffer.
    void deleteEntries(const std::vector<qint16>& indexes);
    void cutEntries(const std::vector<qint16>& indexes);
    // The entry cut last, inserted before `at` (negative: at the end); `shown` shows it in the
    // editor under `name` (false: refused, and the entry goes back onto the cut buffer).
    void pasteEntry(qint16 at, const std::function<bool(qint16 index, const QString& name)>& shown);
    // Every entry deleted; `shownItems`: the editor's items (when they are not the table's,
    // each goes with the first entry).
    void deleteAllEntries(qint32 shownItems);
    // The entry dialog's edits of entry `index`; LastResult holds the play table's code (shown
    // when not 0). The group and the priority are stored with the entry's other data: false
    // when that could not be looked up (nothing was stored).
    qint16 setEntryTitle(qint16 index, const QString& title);
    bool setEntryGroup(qint16 index, qint16 group);
    bool setEntryPriority(qint16 index, qint16 priority);
    // The options dialog: a switch (0 off; -1 or 1 on), the group and the priority number,
    // each a change of the play state. The menus follow random and repeat.
    void setPlaySwitch(PlaySwitch which, int value);
    void setGroupNumber(qint16 number);
    void setPriorityNumber(qint16 number);
    // OK of the options dialog: the numbers its boxes hold (none when a box holds no
    // number) and the two selections as its boxes stand, then acceptOptions().
    void acceptOptions(std::optional<qint16> group, std::optional<qint16> priority, bool groupMode,
                       bool priorityMode);
    // The entry dialog for the loaded entry (a click on the title): the list editor selects
    // it and opens the dialog as a double click does.
    void showLoadedEntry();
    // The entry dialog for `index` (a double click in the list editor).
    void requestEntryDialog(qint16 index) { emit entryDialogRequested(index); }
    // The entry dialog's look at entry `index`: each lookup of the play table in its turn, a
    // failure shown; 1 when all were read, 0 when one failed (`data` then holds what was
    // read before it).
    qint16 FillEntryData(qint16 index, EntryData& data);
    // What the last load of an entry read for the entry dialog, and its result.
    const EntryData& loadedEntryData() const { return loadedEntryData_; }
    qint16 loadedEntryResult() const { return loadedEntryResult_; }
    void requestWindow(WindowRequest which) { emit windowRequested(which); }

    // --- shared routines ------------------------------------------------------------------
    void UpdateCaption();
    void MarkChanged();
    void ClearChanged();
    qint16 PlayModeFlags() const;
    void ApplyPlayMode();
    static QString CutAtNul(const QString& text);
    QString EntryDisplayName(int showTitles, qint16 index);
    void ReadEnvFile();
    // On the very first start: the user's own copy of the installed demo list (made now),
    // or empty when no demo is installed.
    QString firstStartDemo() const;
    void WriteEnvFile();
    void AddRecentFile();
    void ListMidiDevices();
    void ShowTableError(qint16 code);
    static QString TableErrorText(qint16 code);
    // Writes the table to `path` and remembers what the file then holds.
    qint16 WriteTable(const QString& path);
    // Before the table is written back to DataPath: whether another program changed that file
    // since it was read or written here, and if so, what the user wants.
    WriteBackAnswer AskBeforeWriteBack();
    static QString AsideName(const QString& path, const QDateTime& when);
    static QString CommandLineFile(const QString& commandLine);
    static QString AppTitle() { return QStringLiteral("Orbelo32"); }
    // Why a file the sequencer could not open cannot be played, in the user's words.
    static QString WhyNotPlayable(const QString& path);

signals:
    void transportChanged();
    void timeChanged();
    void titleChanged();
    void captionChanged();
    // Random, repeat, remaining time, titles shown, the device in use.
    void modesChanged();
    void recentFilesChanged();
    void devicesChanged();
    void tempoSliderChanged(int value);
    // An entry was loaded (the entry dialog follows it; its result goes to LastResult).
    void entryLoaded(qint16 index);
    // The list editor's items, replaced as a whole (a list was read or made).
    void editorListReplaced(const EditorList& items);
    // The list editor's caption for what it is opened for.
    void editorCaptionSet(const QString& caption);
    void showTitlesChanged(bool on);
    void windowRequested(WindowRequest which);
    // The entry dialog for `index`, as a double click in the list editor opens it.
    void entryDialogRequested(qint16 index);
    // The list editor's item `index` made current, then the entry dialog for it.
    void selectEntryRequested(qint16 index);
    // Entry `index` goes (the editor removes its item first), then it is gone.
    void entryRemoving(qint16 index);
    void entryRemoved(qint16 index);
    // Every entry goes at once (the editor clears its list first).
    void entriesClearing();
    void entryInserted(qint16 index);
    void entriesCleared();
    void entryTitled(qint16 index);
    void entryGrouped(qint16 index, qint16 group);
    // The entry's file is not where the list says nor anywhere near: the editor greys it.
    void entryMissing(qint16 index);
    // The entry now names the file `name` found elsewhere.
    void entryMoved(qint16 index, const QString& name);
    // Editing ended; the entry dialog goes too.
    void editingFinished();
    // A new entry was loaded and its title and place are shown (loadedPieceTitle,
    // placeText).
    void pieceLoaded();
    // Files added to the table did not go in because they are no MIDI files.
    void filesSkipped(int count);
    void windowShownRequested(bool shown);
    // The position jumped by a seek (ms).
    void seeked(qint64 ms);
    // The volume changed (0 to 1).
    void volumeChanged(double volume);
    // The shutdown ran; the windows go.
    void ended();
    // The piece started or stopped waiting for its sound server (waitingForSound).
    void soundWaitChanged(bool waiting);
    // Transpose, mutes or solos changed.
    void shapingChanged();
    // A new piece's texts (its lyrics) are there.
    void textsChanged();
    void raiseRequested();

private:
    friend class Mci;
    enum class SaveOutcome { Saved, KeptTheirs, Cancelled, Failed };
    static bool savedOrKept(SaveOutcome o) {
        return o == SaveOutcome::Saved || o == SaveOutcome::KeptTheirs;
    }
    SaveOutcome saveTable(bool dlgOpen);
    int loadFile(QString& fname, bool saveFirst);
    void writeBackAtExit();
    int passOverUnplayable();
    void showEntryName(const QString& name);
    void setPlace();
    void setTimeText(const QString& text);
    void setTransport(Transport t);
    void deliverNotice(int code);
    // The loaded piece's player tells the jukebox when its output stalls or plays again.
    void watchOutput();
    // Looks whether the loaded piece waits for its output.
    void followOutput();
    void setWaitingForSound(bool waiting);
    // A device whose output failed (a sound server that did not come back) is opened anew.
    void reopenFailedOutput();
    // Play could not start (`code`): the state stays as it was, the user is told why.
    void cannotPlay(int code);
    // The output failed while the piece played: it stops where it is, the user is told why.
    void outputFailed();
    void showNoSound(int code);
    // The file to play for the loaded entry's `path`: itself, or where it moved to as the
    // search of the list found it. Missing while the search runs: awaitingSearch_.
    QString followMovedFile(const QString& path);
    // The list's entries looked for (a list read or made): the files that moved.
    void searchMovedFiles();
    // The search ended: missing entries greyed, the loaded entry loaded again, the fixes
    // offered.
    void movedFilesSearched();
    void offerMovedFixes();
    void forgetMoves();
    // Every entry's full path, in table order; the current entry's texts are left as they
    // were.
    QStringList entryPaths();
    // Whether any entry of the play order can be played, as far as is known.
    bool nothingPlayable();
    // The steps of the shutdown after its questions.
    void finishShutdown();
    // A list without a name kept in the data folder (an end without questions).
    void keepUnnamedList();
    // The user's data folder of the program (the demo list, the lists kept without a name).
    QString dataFolder() const;
    // The sequencer's port set again (another device, another SoundFont).
    void reopenPort();
    // The loaded piece gets the transpose, mutes and solos; its texts are read.
    void shapeLoadedPiece();
    void loopLoadedPiece(seq::Player& player, const seq::Song& song);
    // Channel `ch`'s bit of the mute or solo mask; the loaded piece follows.
    void setChannelSwitch(quint16& mask, int ch, bool on);
    seq::Player* loadedPlayer();
    // The steps of LoadNextSong once the play table has given PlayIndex and its file.
    int loadFetched(int result);
    // The list is about to be closed: where it stands is kept when resuming is on.
    void rememberPlace();
    // The list `path` was just read: back inside the piece it was closed in, when kept.
    void resumePlace(const QString& path);
    // Sets the synthesizer's gain and the ports' volume from the volume and the loaded piece.
    void applyGain();
    // With level matching on: the loaded piece measured first, then the list's other entries.
    void measureLevels();
    // A new unnamed list of `entries`; the first entry of its play order is loaded, and
    // played when `play`. A changed table is saved first when `saveFirst`; false when that
    // save was cancelled. The entries the table refuses go to `leftOut`.
    bool makeNewList(const QList<NewEntry>& entries, bool play, bool saveFirst, LeftOut& leftOut);
    // The entries `paths` give (folders, data files and M3U lists opened up); what is not
    // taken goes to `leftOut`.
    QList<NewEntry> entriesOf(const QStringList& paths, LeftOut& leftOut);
    // Adds `entries` before entry `at` (negative or past the end: at the end), one by one:
    // the path's length, the table, the place, the title, the editor's item; what the table
    // refuses goes to `leftOut`. Returns the number added.
    int addEntries(const QList<NewEntry>& entries, qint16 at, const AddSteps& steps,
                   LeftOut& leftOut);
    // The entries of an M3U list; false (with a message) when it cannot be read.
    bool readM3u(const QString& path, QList<NewEntry>& entries, LeftOut& leftOut);
    // The entries of a data file, read into the scratch table.
    bool readDataList(const QString& path, QList<NewEntry>& entries);
    // Before the table is replaced by a file the user chose: the edited table's question.
    // False: cancelled (nothing happens); `saveFirst` false: the edits are thrown away.
    bool askAboutEdits(bool& saveFirst);
    // Changes orbelo32.conf as `change` says (the file's own values, not the command line's).
    void changeConf(const std::function<void(ProgramSettings&)>& change);
    // An on/off setting set here and in orbelo32.conf; true when it changed.
    bool changeSwitch(bool ProgramSettings::*setting, bool on);

    JukeboxEnvironment env_;
    Settings settings_;
    ResumePoints resume_;
    TunestakCalls stak_;
    TunestakCalls scratch_;
    std::unique_ptr<Mci> mci_;
    QTimer* timer_ = nullptr;
    Transport transport_ = Transport::Nothing;
    bool listMade_ = false; // a list was read or made: the list can be edited
    bool remainingTime_ = false;
    int tempoSlider_ = 0;
    QString timeText_ = QStringLiteral("00 : 00");
    QString titleText_;
    QString titleTip_;
    QString placeText_;
    QString openFailure_;
    QString loadedPath_;
    bool ended_ = false;
    bool quiet_ = false;
    bool waitingForSound_ = false;
    std::unique_ptr<LevelMatch> levels_;
    double synthGain_ = 0;
    QTimer* volumeSave_ = nullptr; // the volume goes to orbelo32.conf once a move rests
    // The list whose entries went to be measured: what was looked at (its name, size and
    // changed flags), and its entries' paths.
    struct LevelsListed {
        QString seen;
        QSet<QString> paths;
        void clear() { *this = {}; }
    } levelsListed_;
    // Transpose, mutes and solos the pieces get; the loaded piece's texts and programs.
    int transpose_ = 0;
    quint16 muted_ = 0;
    quint16 soloed_ = 0;
    seq::SongTexts texts_;
    std::vector<seq::LyricLine> lyricLines_;
    // Each channel's program changes in the loaded piece, by song time, with the bank chosen
    // before each.
    struct ProgramChange {
        qint64 at;
        int program;
        int bank;
    };
    std::array<std::vector<ProgramChange>, 16> programs_;
    // Files' own titles as read for the list editor, by path.
    QHash<QString, QString> ownTitles_;
    // The preset names of the SoundFont read last (read when a channel is first shown).
    QString presetsOf_;
    bool presetsRead_ = false;
    out::PresetNames presets_;
    // Moved files of this list: the search, whether the user was asked, the answer.
    MovedFiles* moved_ = nullptr;
    bool movesAsked_ = false;
    bool fixMoves_ = false;
    bool awaitingSearch_ = false;
    bool playAfterSearch_ = false;
    // Ports came or went: the device list is followed once no question is open.
    bool devicesPending_ = false;
    // The shutdown's steps after its questions have run.
    bool shutDown_ = false;
    EntryData loadedEntryData_;
    qint16 loadedEntryResult_ = 0;
    // The device the loaded piece plays through (the sequencer's last port), -1: none open.
    int portInUse_ = -1;
    std::vector<bool> devicePresent_;
    bool trayShown_ = false;
};

} // namespace orbelo::app
