#include "jukebox/Jukebox.h"

#include "jukebox/Mci.h"
#include "toolkit/Logging.h"
#include "toolkit/Numbers.h"
#include "toolkit/Toolkit.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Devices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace orbelo::app {

Jukebox::Jukebox(JukeboxEnvironment env, component::Control* stak, component::Control* scratch)
    : env_(std::move(env)), settings_(env_.configFolder), resume_(env_.stateFolder), stak_(stak),
      scratch_(scratch) {
    if (!env_.endProcess)
        env_.endProcess = [] { QCoreApplication::exit(0); };
    mci_ = std::make_unique<Mci>(*this, *env_.devices, *env_.clock, env_.frontOptions);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &Jukebox::timerTick);
    levels_ = std::make_unique<LevelMatch>(env_.cacheFolder, env_.settings.soundFont,
                                           env_.settings.resetMode);
    connect(levels_.get(), &LevelMatch::measured, this, [this](const QString& path) {
        // A piece measured before it starts plays at its level; one already playing keeps
        // its gain (no jump in the middle of it).
        if (path == loadedPath_ && transport_ == Transport::Loaded)
            applyGain();
    });
    moved_ = new MovedFiles(this);
    connect(moved_, &MovedFiles::searched, this, &Jukebox::movedFilesSearched);
    volumeSave_ = new QTimer(this);
    volumeSave_->setSingleShot(true);
    volumeSave_->setInterval(500);
    connect(volumeSave_, &QTimer::timeout, this, [this] {
        const double v = env_.settings.volume;
        changeConf([v](ProgramSettings& s) { s.volume = v; });
    });
}

Jukebox::~Jukebox() {
    // The device list's watching thread first: it calls into this object.
    env_.devices->watch({});
    // The sequencer first: closing its aliases stops the engine, which may still post notices.
    mci_.reset();
}

seq::CommandFront& Jukebox::front() {
    return mci_->front();
}

void Jukebox::setCommandLog(QStringList* log) {
    mci_->setCommandLog(log);
}

// --- start and end ------------------------------------------------------------------------------

void Jukebox::StartUp(const QString& commandLine) {
    ReadEnvFile();
    Playing = 0;
    RandomMode = RepeatMode = GroupMode = PriorityMode = 0;
    ShowTitles = 0;
    TempoStep = 0;
    GroupNumber = 0;
    PriorityNumber = 0;
    DataTitle.clear();
    DataChanged = 0;
    MidiPort = -1;
    LastShownSeconds = -1;
    // The title label starts empty and the time display counts down.
    titleText_.clear();
    titleTip_.clear();
    emit titleChanged();
    remainingTime_ = true;
    emit modesChanged();
    ClearChanged();
    // Ports that come and go are announced on the list's own thread; the jukebox follows on
    // its own, once no question is open (following may stop the piece and say so).
    env_.devices->watch([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::exchange(devicesPending_, true))
                    return;
                ui().WhenNoQuestionOpen([this] {
                    devicesPending_ = false;
                    followDevices();
                });
            },
            Qt::QueuedConnection);
    });
    ListMidiDevices();
    applyGain();
    ShowTime();
    if (!commandLine.isEmpty()) {
        QString fname = CommandLineFile(commandLine);
        FileLoadFunc(fname);
    }
    UpdateCaption();
    // A list kept without a name when the program last ended is offered once start-up is
    // over.
    ui().WhenNoQuestionOpen([this] { offerKeptLists(); });
}

QString Jukebox::CommandLineFile(const QString& commandLine) {
    if (commandLine.startsWith(u'"'))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

void Jukebox::ProgramEnd() {
    if (ended_)
        return;
    ended_ = true;
    rememberPlace();
    // The table goes back to its file at every exit, so the play position is kept. A
    // question below may be ended by a signal, which runs the rest without questions.
    if (stak_.GetSize() != 0) {
        if (DataTitle.isEmpty() && !quiet_)
            save();
        if (shutDown_)
            return;
        if (!DataTitle.isEmpty())
            writeBackAtExit();
        else if (quiet_)
            keepUnnamedList();
        if (shutDown_)
            return;
    }
    finishShutdown();
}

void Jukebox::finishShutdown() {
    shutDown_ = true;
    // The sequencer closed, the timer off.
    timer_->stop();
    moved_->forget();
    if (volumeSave_->isActive()) {
        volumeSave_->stop();
        const double v = env_.settings.volume;
        changeConf([v](ProgramSettings& s) { s.volume = v; });
    }
    mci_->MciClose();
    AddRecentFile();
    WriteEnvFile();
    emit ended();
    env_.endProcess();
}

void Jukebox::EndWithoutQuestions() {
    if (quiet_ || shutDown_)
        return;
    quiet_ = true;
    if (!ended_) {
        ProgramEnd();
        return;
    }
    // The shutdown waits for an answer that will not come: its steps run now, and the
    // shutdown returns without another write once the question has gone.
    rememberPlace();
    if (stak_.GetSize() != 0) {
        if (!DataTitle.isEmpty())
            writeBackAtExit();
        else
            keepUnnamedList();
    }
    finishShutdown();
}

QString Jukebox::dataFolder() const {
    return env_.dataFolder.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/orbelo32")
               : env_.dataFolder;
}

QString Jukebox::keptListsFolder() const {
    return dataFolder();
}

namespace {

// The play table's code for a file it cannot open.
constexpr qint16 kTableCannotOpen = -2;

// The kept lists not yet offered, one a line, in the folder they are kept in.
QString keptListsFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("kept-lists"));
}

QStringList readKeptLists(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.read(1 << 20)).split(u'\n', Qt::SkipEmptyParts);
    return lines;
}

} // namespace

void Jukebox::keepUnnamedList() {
    // Nobody can be asked for a name: the list goes to the data folder under the caption's
    // name and the time, and the next start offers it.
    const QString folder = keptListsFolder();
    const QString stem = tr("新規ﾃﾞｰﾀ").replace(u'/', u'_');
    const QString path = AsideName(QDir(folder).filePath(stem + QStringLiteral(".obx")),
                                   QDateTime::currentDateTime());
    const qint16 r = QDir().mkpath(folder) ? stak_.Write(path) : kTableCannotOpen;
    if (r != 0) {
        qCWarning(lcApp).noquote() << "the play list has no file name and could not be kept in"
                                   << path << ":" << TableErrorText(r);
        return;
    }
    qCWarning(lcApp).noquote() << "the play list had no file name; it was kept in" << path;
    const QStringList kept = readKeptLists(keptListsFile(folder)) << path;
    Settings::saveFile(keptListsFile(folder), (kept.join(u'\n') + u'\n').toUtf8());
    // In the File menu's recent lists from now on.
    DataPath = path;
    DataTitle = QFileInfo(path).fileName();
}

void Jukebox::offerKeptLists() {
    const QString file = keptListsFile(keptListsFolder());
    if (!QFileInfo::exists(file))
        return;
    QStringList kept = readKeptLists(file);
    QFile::remove(file);
    kept.removeIf([](const QString& path) { return !QFileInfo(path).isFile(); });
    if (kept.isEmpty() || ended_)
        return;
    // The newest is offered; the others are in the File menu's recent lists.
    const QString newest = kept.constLast();
    const int c = ui().Choose(nullptr,
                              tr("前回の終了時、名前のないリストを %1 に保存しました。\n"
                                 "このリストを開きますか？")
                                  .arg(QDir::toNativeSeparators(newest)),
                              AppTitle(), {tr("開く"), tr("開かない")});
    if (c != 0 || ended_)
        return;
    QString path = newest;
    FileLoadFunc(path);
}

void Jukebox::writeBackAtExit() {
    if (!quiet_) {
        const WriteBackAnswer answer = AskBeforeWriteBack();
        if (shutDown_)
            return;
        switch (answer) {
        case WriteBackAnswer::Write:
            break;
        case WriteBackAnswer::KeepTheirs:
            return;
        case WriteBackAnswer::SaveElsewhere:
            FileSaveFunc(true);
            return;
        }
    } else if (CompareWithDisk(DataStamp, DataPath) == DiskChange::Changed) {
        // Nobody to ask: the other program's file stays, and ours goes beside it.
        const QString aside = AsideName(DataPath, QDateTime::currentDateTime());
        const qint16 r = stak_.Write(aside);
        if (r == 0)
            qCWarning(lcApp).noquote()
                << DataPath << "was changed by another program; it is kept, and this"
                << "program's list was written to" << aside;
        else
            qCWarning(lcApp).noquote() << DataPath << "was changed by another program; it is"
                                       << "kept, and this program's list could not be written"
                                       << "to" << aside << ":" << TableErrorText(r);
        return;
    }
    const qint16 r = WriteTable(DataPath);
    if (r != 0)
        ShowTableError(r);
}

// --- what the windows show -----------------------------------------------------------------------

Transport Jukebox::transport() const {
    return transport_;
}

EnabledControls Jukebox::enabledControls() const {
    EnabledControls e;
    // Prev, Next, Back and Step once a piece was loaded; Play when one is loaded and not
    // playing; Pause while playing; Stop while playing or paused.
    const bool loaded = transport_ != Transport::Nothing;
    e.buttons = {loaded,
                 loaded,
                 transport_ == Transport::Loaded || transport_ == Transport::Paused,
                 transport_ == Transport::Playing,
                 loaded,
                 loaded,
                 transport_ == Transport::Playing || transport_ == Transport::Paused};
    e.fileCommands = transport_ == Transport::Nothing || transport_ == Transport::Loaded;
    e.editList = listMade_ && e.fileCommands;
    return e;
}

void Jukebox::setTransport(Transport t) {
    transport_ = t;
    emit transportChanged();
}

QString Jukebox::caption() const {
    return QStringLiteral("Orbelo32 [") + (DataTitle.isEmpty() ? tr("新規ﾃﾞｰﾀ") : DataTitle) +
           QStringLiteral("]");
}

void Jukebox::setTimeText(const QString& text) {
    timeText_ = text;
    emit timeChanged();
}

void Jukebox::setPlace() {
    placeText_ = FormatNumber(PlayIndex + 1, QStringLiteral("###")) + QStringLiteral("/") +
                 FormatNumber(EntryCount, QStringLiteral("###"));
}

QString Jukebox::WhyNotPlayable(const QString& path) {
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return errno == ENOENT ? tr("見つかりません") : tr("読めません");
    ::close(fd);
    return tr("MIDI ファイルではありません");
}

void Jukebox::showEntryName(const QString& name) {
    if (openFailure_.isEmpty()) {
        titleText_ = name;
        titleTip_ = name;
    } else if (awaitingSearch_) {
        titleText_ = name;
        titleTip_ = name + u'\n' + openFailure_;
    } else {
        // Marked, and the reason at hand, without a message box that would stop the list.
        titleText_ = QStringLiteral("× ") + name;
        titleTip_ = name + u'\n' + openFailure_ + QStringLiteral(": ") + loadedPath_;
    }
    emit titleChanged();
}

// --- the transport -----------------------------------------------------------------------------

int Jukebox::LoadNextSong(qint16 direction) {
    int result = 1;
    if (stak_.GetSize() == 0)
        return 1;
    stak_.SetFileTitle(QStringLiteral("MidiFile"));
    stak_.SetFileBase(QStringLiteral("MidiFile"));
    PlayIndex = stak_.GetPlayFname(direction);
    if (PlayIndex < 0) {
        result = 0;
        stop();
        if (PlayIndex == -10) {
            // The play order ran past its end (or start): it starts again.
            LastResult = stak_.ResetPlayMode();
            PlayIndex = stak_.GetPlayFname(direction);
            if (PlayIndex < 0)
                ShowTableError(PlayIndex);
        } else {
            ShowTableError(PlayIndex);
            if (PlayIndex == -11) {
                ui().MsgBox(nullptr, tr("演奏データがありません。"), MsgButtons::OK,
                            MsgIcon::Exclamation, tr("ファイルテーブル"));
                PlayIndex = -1;
                emit titleChanged();
                return 0;
            }
        }
    }
    return loadFetched(result);
}

QString Jukebox::followMovedFile(const QString& path) {
    awaitingSearch_ = false;
    if (moved_->known())
        return moved_->result().fileFor(path);
    // The search of the list runs: a file that is not there waits for it.
    if (moved_->searching() && !QFileInfo::exists(path))
        awaitingSearch_ = true;
    return path;
}

QStringList Jukebox::entryPaths() {
    // GetFile makes an entry current; the current-entry texts are put back, so that this
    // look never changes what a routine of the program reads next.
    const QString base = stak_.FileBase();
    const QString folder = stak_.FilePath();
    const QString title = stak_.FileTitle();
    const qint32 flag = stak_.FileFlag();
    QStringList paths;
    const qint16 n = stak_.GetSize();
    paths.reserve(n);
    for (qint16 i = 0; i < n; ++i)
        paths.append(stak_.GetFile(i) == 0 ? stak_.FilePath() + stak_.FileBase() : QString());
    stak_.SetFileBase(base);
    stak_.SetFilePath(folder);
    stak_.SetFileTitle(title);
    stak_.SetFileFlag(flag);
    return paths;
}

void Jukebox::searchMovedFiles() {
    forgetMoves();
    if (stak_.GetSize() == 0)
        return;
    // Under the list's own folder; a list without a file is only looked at.
    moved_->start(entryPaths(),
                  DataPath.isEmpty() ? QString() : QFileInfo(DataPath).absolutePath());
}

void Jukebox::movedFilesSearched() {
    if (ended_)
        return;
    const MovedSearchResult& result = moved_->result();
    const QStringList paths = entryPaths();
    bool fixes = false;
    for (qint16 i = 0; i < paths.size(); ++i) {
        if (result.isMissing(paths[i]))
            emit entryMissing(i);
        else if (result.found.contains(paths[i]))
            fixes = true;
    }
    // The loaded entry waited for the search: it is loaded now, and plays if asked to.
    if (awaitingSearch_ && transport_ == Transport::Loaded && PlayIndex >= 0) {
        const bool playNow = std::exchange(playAfterSearch_, false);
        if (stak_.GetFile(PlayIndex) == 0) {
            stak_.SetFileBase(stak_.FilePath() + stak_.FileBase());
            loadFetched(1);
        }
        if (playNow)
            play();
    }
    awaitingSearch_ = false;
    playAfterSearch_ = false;
    if (fixes && !movesAsked_ && !quiet_) {
        movesAsked_ = true;
        ui().WhenNoQuestionOpen([this] { offerMovedFixes(); });
    }
}

void Jukebox::offerMovedFixes() {
    if (ended_ || !moved_->known())
        return;
    const MovedSearchResult& result = moved_->result();
    // The question names every change it would make (old -> new), and the entries it leaves.
    const QStringList paths = entryPaths();
    QStringList changes;
    QStringList unsure;
    for (const QString& path : paths) {
        if (const auto it = result.found.constFind(path); it != result.found.cend())
            changes.append(QDir::toNativeSeparators(path) + QStringLiteral(" → ") +
                           QDir::toNativeSeparators(*it));
        else if (result.ambiguous.contains(path))
            unsure.append(QDir::toNativeSeparators(path));
    }
    if (changes.isEmpty())
        return;
    constexpr qsizetype kShown = 12;
    auto listed = [](QStringList lines) {
        const qsizetype more = lines.size() - kShown;
        if (more > 0) {
            lines.resize(kShown);
            lines.append(tr("ほか %1 件").arg(more));
        }
        return lines.join(u'\n');
    };
    QString text = tr("見つからないファイルを、リストのフォルダーの下で見つけました。\n"
                      "リストを直すと、次のように変わります:\n\n%1")
                       .arg(listed(changes));
    if (!unsure.isEmpty())
        text += QStringLiteral("\n\n") +
                tr("同じ名前のファイルがいくつもあるため、次の曲は直しません:\n\n%1")
                    .arg(listed(unsure));
    text += QStringLiteral("\n\n") + tr("見つかったファイルの場所でリストを直しますか？");
    fixMoves_ = ui().Choose(nullptr, text, tr("ファイルテーブル"),
                            {tr("リストを直す"), tr("直さない")}) == 0;
    if (!fixMoves_ || ended_)
        return;
    // The entries as they are now (the list may have been edited while the question waited).
    const QStringList now = entryPaths();
    const QString base = stak_.FileBase();
    for (qint16 i = 0; i < now.size(); ++i) {
        const auto it = result.found.constFind(now[i]);
        if (it == result.found.cend())
            continue;
        LastResult = stak_.SetPath(i, *it);
        if (LastResult != 0) {
            ShowTableError(LastResult);
            continue;
        }
        qCInfo(lcApp).noquote() << "moved:" << now[i] << "->" << *it;
        MarkChanged();
        emit entryMoved(i, QFileInfo(*it).fileName());
    }
    stak_.SetFileBase(base);
}

void Jukebox::forgetMoves() {
    moved_->forget();
    movesAsked_ = false;
    fixMoves_ = false;
    awaitingSearch_ = false;
    playAfterSearch_ = false;
    // A list opened anew reads its files' titles anew too.
    ownTitles_.clear();
}

qint16 Jukebox::FillEntryData(qint16 index, EntryData& data) {
    LastResult = stak_.GetInfo(index);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return 0;
    }
    data.group = stak_.FileGroup();
    data.priority = stak_.FilePriority();
    LastResult = stak_.GetInfo(index);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return 0;
    }
    data.title = stak_.FileTitle();
    LastResult = stak_.GetFile(index);
    if (LastResult != 0) {
        ShowTableError(LastResult);
        return 0;
    }
    data.base = stak_.FileBase();
    data.folder = stak_.FilePath();
    return 1;
}

int Jukebox::loadFetched(int result) {
    // After a fetch the current entry's file name is the full path of the chosen entry; a
    // file that moved is where the search of the list found it.
    const QString path = followMovedFile(stak_.FileBase());
    // The entry dialog's look at the entry, whether the dialog is open or not.
    loadedEntryData_ = {};
    loadedEntryResult_ = FillEntryData(PlayIndex, loadedEntryData_);
    LastResult = loadedEntryResult_;
    emit entryLoaded(PlayIndex);
    const QString name = EntryDisplayName(ShowTitles, PlayIndex);
    setPlace();
    mci_->MciClose();
    openFailure_ = mci_->MciOpen(path) == 0 ? QString()
                   : awaitingSearch_        ? tr("ファイルを探しています")
                                            : WhyNotPlayable(path);
    loadedPath_ = path;
    shapeLoadedPiece();
    // An entry without a title of its own is shown by the file's own title.
    if (ShowTitles && stak_.FileTitle().isEmpty() && !texts_.title.empty())
        showEntryName(fileTitle());
    else
        showEntryName(name);
    mci_->MciSetPort();
    mci_->MciReadTempo();
    mci_->MciSetTempo();
    setTransport(Transport::Loaded);
    measureLevels();
    applyGain();
    emit pieceLoaded();
    return result;
}

void Jukebox::ShowTime() {
    const qint64 ms = remainingTime_ ? qint64(SongLength) - SongPosition : qint64(SongPosition);
    const qint64 seconds = ms / 1000;
    if (seconds == LastShownSeconds)
        return;
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds - 60 * minutes;
    setTimeText(FormatNumber(minutes, QStringLiteral("00")) + QStringLiteral(" : ") +
                FormatNumber(rest, QStringLiteral("00")));
    LastShownSeconds = static_cast<qint32>(seconds);
}

bool Jukebox::nothingPlayable() {
    if (!moved_->known())
        return false;
    const MovedSearchResult& result = moved_->result();
    if (result.ambiguous.isEmpty() && result.notFound.isEmpty())
        return false;
    const QStringList paths = entryPaths();
    return std::all_of(paths.begin(), paths.end(),
                       [&result](const QString& path) { return result.isMissing(path); });
}

int Jukebox::passOverUnplayable() {
    // Every entry once at most: with repeat on, the play order would go round for ever. An
    // entry whose file is still looked for ends the passing over: it plays once found.
    for (int tries = stak_.GetSize(); !openFailure_.isEmpty() && !awaitingSearch_ && tries > 0;
         --tries) {
        qCInfo(lcApp).noquote() << "passed over:" << loadedPath_ << "-" << openFailure_;
        MarkChanged();
        if (LoadNextSong(1) != 1)
            return 0;
    }
    if (openFailure_.isEmpty() || awaitingSearch_)
        return 1;
    // Nothing in the play order can be played: it ends as at its last entry.
    stop();
    LastResult = stak_.ResetPlayMode();
    LoadNextSong(1);
    return 2;
}

void Jukebox::play() {
    // A list none of whose files is anywhere: said so at once, without going through it.
    // Otherwise a jukebox goes on: an entry that cannot be played gives way to the next one.
    if (!openFailure_.isEmpty() && !awaitingSearch_) {
        int passed = 2;
        if (nothingPlayable()) {
            stop();
            LastResult = stak_.ResetPlayMode();
            LoadNextSong(1);
        } else {
            passed = passOverUnplayable();
        }
        if (passed != 1) {
            ui().MsgBox(nullptr,
                        passed == 0
                            ? tr("最後まで演奏しました。")
                            : tr("このリストには演奏できる曲がありません。"
                                 "ファイルが見つからないか、MIDI ファイルとして読めません。"),
                        MsgButtons::OK, MsgIcon::Exclamation, QString());
            return;
        }
    }
    // The loaded entry's file is still looked for: it plays once the search has ended.
    if (awaitingSearch_) {
        playAfterSearch_ = true;
        return;
    }
    reopenFailedOutput();
    timer_->start();
    Playing = 1;
    watchOutput();
    // An output that cannot sound (no sound server) leaves the piece where it was, and says so.
    if (const int r = mci_->Send(QStringLiteral("play Orbelo notify"), true); r != 0) {
        cannotPlay(r);
        return;
    }
    setTransport(Transport::Playing);
    mci_->MciReadTempo();
    mci_->MciSetTempo();
    followOutput();
}

void Jukebox::pause() {
    if (Playing == 0)
        return;
    timer_->stop();
    Playing = 0;
    mci_->Send(QStringLiteral("Pause Orbelo notify"), true);
    setWaitingForSound(false);
    setTransport(Transport::Paused);
}

void Jukebox::stop() {
    timer_->stop();
    Playing = 0;
    mci_->Send(QStringLiteral("Stop Orbelo"), true);
    mci_->Send(QStringLiteral("Seek Orbelo to Start"), true);
    setWaitingForSound(false);
    // A stop before any piece was loaded leaves nothing loaded.
    setTransport(transport_ == Transport::Nothing ? Transport::Nothing : Transport::Loaded);
    mci_->MciReadLength();
    mci_->MciReadTempo();
    mci_->MciSetTempo();
}

void Jukebox::step() {
    const bool wasPlaying = Playing == 1;
    MarkChanged();
    stop();
    if (LoadNextSong(1) != 1) {
        ui().MsgBox(nullptr, tr("最後まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                    QString());
    } else if (wasPlaying) {
        play();
    }
}

void Jukebox::back() {
    const bool wasPlaying = Playing == 1;
    MarkChanged();
    stop();
    if (LoadNextSong(0) != 1) {
        ui().MsgBox(nullptr, tr("最初まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                    QString());
    } else if (wasPlaying) {
        play();
    }
}

void Jukebox::deliverNotice(int code) {
    Done(code);
}

void Jukebox::Done(int code) {
    if (ended_)
        return;
    MarkChanged();
    mci_->Send(QStringLiteral("status Orbelo mode"));
    const QString mode = CutAtNul(MciReply);
    if (code == 1 && mode == u"stopped" && Playing == 1) {
        // The piece ended: the next one plays.
        if (LoadNextSong(1) == 1)
            play();
        else
            ui().MsgBox(nullptr, tr("最後まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                        QString());
    } else if (code == 8 && mode == u"stopped" && Playing == 1) {
        // The output failed under the piece (a sound server that did not come back).
        outputFailed();
    }
    emit transportChanged();
}

void Jukebox::timerTick() {
    mci_->Send(QStringLiteral("status Orbelo position"));
    const double v = Mci::ReplyNumber(MciReply);
    SongPosition = static_cast<qint32>(std::clamp(v, -2147483648.0, 2147483647.0));
    ShowTime();
}

void Jukebox::tempoSliderMoved(int value) {
    tempoSlider_ = value;
    if (stak_.GetSize() != 0) {
        TempoStep = static_cast<qint16>(value);
        mci_->MciSetTempo();
    }
}

void Jukebox::setTempoSlider(int value) {
    if (value == tempoSlider_)
        return;
    tempoSlider_ = value;
    emit tempoSliderChanged(value);
    tempoSliderMoved(value);
}

void Jukebox::reset() {
    // The slider back to the middle (its change moves the tempo, as a move by the user does).
    setTempoSlider(0);
    TempoStep = static_cast<qint16>(tempoSlider_);
    if (stak_.GetSize() == 0)
        return;
    MarkChanged();
    LastResult = stak_.ResetPlayMode();
    if (LastResult != 0)
        ShowTableError(LastResult);
    LoadNextSong(1);
}

void Jukebox::toggleRandom() {
    if (stak_.GetSize() == 0)
        return;
    MarkChanged();
    RandomMode = RandomMode ? 0 : -1;
    emit modesChanged();
    ApplyPlayMode();
}

void Jukebox::toggleRepeat() {
    if (stak_.GetSize() == 0)
        return;
    MarkChanged();
    RepeatMode = RepeatMode ? 0 : -1;
    emit modesChanged();
    ApplyPlayMode();
}

void Jukebox::setRemainingTime(bool on) {
    if (remainingTime_ == on)
        return;
    remainingTime_ = on;
    emit modesChanged();
}

void Jukebox::setShowTitles(bool on) {
    if ((ShowTitles != 0) == on)
        return;
    ShowTitles = on ? -1 : 0;
    emit modesChanged();
    emit showTitlesChanged(on);
    // The loaded entry's name follows; with nothing loaded there is no name to look up.
    if (transport_ != Transport::Nothing)
        showEntryName(EntryDisplayName(ShowTitles, PlayIndex));
}

void Jukebox::chooseDevice(int k) {
    if (k == MidiPort + 1)
        return;
    MidiPort = static_cast<qint16>(k - 1);
    emit modesChanged();
    reopenPort();
}

void Jukebox::reopenPort() {
    // A playing piece pauses for the change and plays on from where it was.
    if (Playing == 1) {
        pause();
        mci_->MciSetPort();
        play();
    } else {
        mci_->MciSetPort();
    }
}

bool Jukebox::devicePresent(int d) const {
    return d >= 0 && d < static_cast<int>(devicePresent_.size()) &&
           devicePresent_[static_cast<std::size_t>(d)];
}

void Jukebox::lookAtDevices() {
    if (env_.devices->lookEverywhere())
        ListMidiDevices();
}

void Jukebox::followDevices() {
    if (ended_)
        return;
    ListMidiDevices();
    auto gone = [this](int d) { return d > 0 && d < DeviceCount && !devicePresent(d); };
    const int lost = gone(MidiPort) ? MidiPort : gone(portInUse_) ? portInUse_ : -1;
    if (lost < 0)
        return;
    // The port in use went away: the piece stops (the sequencer silences what still listens)
    // and the built-in synthesizer takes over. "Mapper" stays chosen: it now stands for the
    // synthesizer, as the mapper's own port went.
    const QString name = DeviceCaps[static_cast<std::size_t>(lost)].szPname;
    if (transport_ == Transport::Playing || transport_ == Transport::Paused)
        stop();
    if (MidiPort != -1)
        MidiPort = 0;
    mci_->MciSetPort();
    emit modesChanged();
    ui().MsgBox(nullptr,
                tr("MIDI ポート %1 がなくなったため、内蔵シンセサイザーに切り替えました").arg(name),
                MsgButtons::OK, MsgIcon::Exclamation, QString());
}

void Jukebox::startVolumeControl() {
    QString program = env_.settings.mixer;
    if (program.isEmpty()) {
        for (const QString& candidate : MixerCandidates()) {
            if (!QStandardPaths::findExecutable(candidate).isEmpty()) {
                program = candidate;
                break;
            }
        }
    }
    // Without a mixer the program's own volume slider.
    if (program.isEmpty()) {
        emit windowRequested(WindowRequest::Volume);
        return;
    }
    if (!ui().StartProgram(program, {})) {
        ui().MsgBox(nullptr, tr("%1が起動できませんでした").arg(program), MsgButtons::OK,
                    MsgIcon::Exclamation, tr("ファイルテーブル"));
    }
}

double Jukebox::GainOfVolume(double volume) {
    const double v = std::clamp(volume, 0.0, 1.0);
    return out::kMaxGain * v * v * v;
}

double Jukebox::VolumeOfGain(double gain) {
    return std::cbrt(std::clamp(gain, 0.0, out::kMaxGain) / out::kMaxGain);
}

double Jukebox::volume() const {
    return env_.settings.volume >= 0 ? std::min(env_.settings.volume, 1.0)
                                     : VolumeOfGain(out::defaultGain());
}

void Jukebox::setVolume(double volume) {
    if (!std::isfinite(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == this->volume() && env_.settings.volume >= 0)
        return;
    env_.settings.volume = volume;
    applyGain();
    volumeSave_->start();
    emit volumeChanged(volume);
}

void Jukebox::setMatchLoudness(bool on) {
    if (!changeSwitch(&ProgramSettings::matchLoudness, on))
        return;
    levelsListed_.clear();
    measureLevels();
    applyGain();
    emit modesChanged();
}

void Jukebox::applyGain() {
    const double volumeGain = GainOfVolume(volume());
    double gain = volumeGain;
    if (matchLoudness() && transport_ != Transport::Nothing && openFailure_.isEmpty()) {
        if (const std::optional<PieceLevel> level = levels_->known(loadedPath_))
            gain = LevelMatch::gainFor(*level, volumeGain, out::defaultGain());
    }
    synthGain_ = gain;
    if (env_.setSynthGain)
        env_.setSynthGain(gain);
    // A port's channel volume only goes down: its level is the square of the value.
    if (env_.setPortVolume)
        env_.setPortVolume(std::sqrt(std::min(1.0, volumeGain / out::defaultGain())));
}

void Jukebox::measureLevels() {
    if (!matchLoudness() || transport_ == Transport::Nothing)
        return;
    if (openFailure_.isEmpty())
        levels_->measure(loadedPath_, true);
    // The list's entries, each once: looked at again when the list's name, size or changed
    // flags changed, only entries not in the list before go to be measured (a list saved or
    // marked changed, or read again, queues nothing new).
    const QString seen = DataPath + u'|' + QString::number(EntryCount) + u'|' +
                         QString::number(DataChanged) + u'|' + QString::number(TableEdited);
    if (seen == levelsListed_.seen)
        return;
    levelsListed_.seen = seen;
    // GetInfo makes an entry current; the current-entry texts are put back, so that this
    // look never changes what a routine of the program reads next.
    const QString base = stak_.FileBase();
    const QString title = stak_.FileTitle();
    const qint32 flag = stak_.FileFlag();
    QSet<QString> listed;
    QStringList fresh;
    listed.reserve(stak_.GetSize());
    for (qint16 i = 0, n = stak_.GetSize(); i < n; ++i) {
        if (stak_.GetInfo(i) != 0)
            continue;
        const QString path = stak_.FileBase();
        if (listed.contains(path))
            continue;
        listed.insert(path);
        if (!levelsListed_.paths.contains(path))
            fresh.push_back(path);
    }
    stak_.SetFileBase(base);
    stak_.SetFileTitle(title);
    stak_.SetFileFlag(flag);
    levelsListed_.paths = std::move(listed);
    levels_->measure(fresh);
}

void Jukebox::setResumeInsidePiece(bool on) {
    if (changeSwitch(&ProgramSettings::resumeInsidePiece, on))
        emit modesChanged();
}

void Jukebox::setTrayIcon(bool on) {
    if (changeSwitch(&ProgramSettings::tray, on))
        emit modesChanged();
}

void Jukebox::setNotifications(bool on) {
    if (changeSwitch(&ProgramSettings::notify, on))
        emit modesChanged();
}

void Jukebox::changeConf(const std::function<void(ProgramSettings&)>& change) {
    ProgramSettings conf = settings_.readConf();
    change(conf);
    settings_.writeConf(conf);
}

bool Jukebox::changeSwitch(bool ProgramSettings::*setting, bool on) {
    if (env_.settings.*setting == on)
        return false;
    env_.settings.*setting = on;
    changeConf([setting, on](ProgramSettings& s) { s.*setting = on; });
    return true;
}

void Jukebox::rememberPlace() {
    if (!resumeInsidePiece() || DataPath.isEmpty() || transport_ == Transport::Nothing ||
        !openFailure_.isEmpty() || PlayIndex < 0)
        return;
    resume_.remember({DataPath, PlayIndex, loadedPath_, position()});
}

void Jukebox::resumePlace(const QString& path) {
    if (!resumeInsidePiece())
        return;
    const std::optional<ResumePoint> point = resume_.find(path);
    if (!point || transport_ == Transport::Nothing)
        return;
    if (PlayIndex != point->index) {
        // The play order stands next to the piece that was loaded when the list was closed
        // (it may count as played, or the order may have been saved before it): one step back
        // or on gives it; anything else puts the order back where it was.
        qint16 found = stak_.GetPlayFname(0);
        if (found != point->index) {
            stak_.GetPlayFname(1);
            found = stak_.GetPlayFname(1);
            if (found != point->index) {
                stak_.GetPlayFname(0);
                return;
            }
        }
        PlayIndex = found;
        loadFetched(1);
    }
    if (loadedPath_ == point->piece && openFailure_.isEmpty())
        seekTo(point->ms);
}

void Jukebox::showLoadedEntry() {
    if (!titleText_.isEmpty() && PlayIndex >= 0)
        emit selectEntryRequested(PlayIndex);
}

// --- seeking ------------------------------------------------------------------------------------

bool Jukebox::canSeek() const {
    return transport_ != Transport::Nothing && SongLength > 0;
}

qint64 Jukebox::position() {
    if (!canSeek())
        return std::max<qint64>(0, SongPosition);
    // Asked of the front directly: a look at the position is no command of the program and
    // leaves MciCommand, MciReply and LastResult as they are.
    char reply[Mci::kReplyLength + 1] = {};
    const int r = mci_->front().SendString("status Orbelo position", reply, Mci::kReplyLength);
    if (r != 0)
        return std::max<qint64>(0, SongPosition);
    return std::max<qint64>(0, static_cast<qint64>(Mci::ReplyNumber(QString::fromUtf8(reply))));
}

bool Jukebox::seekTo(qint64 ms) {
    if (!canSeek())
        return false;
    const qint64 to = std::clamp<qint64>(ms, 0, SongLength);
    if (mci_->Send(QStringLiteral("seek Orbelo to") + JoinNumber(to)) != 0)
        return false;
    SongPosition = static_cast<qint32>(to);
    ShowTime();
    emit seeked(to);
    return true;
}

bool Jukebox::seekBy(qint64 deltaMs) {
    if (!canSeek())
        return false;
    const qint64 to = position() + deltaMs;
    if (deltaMs > 0 && to >= SongLength) {
        if (!canStep())
            return false;
        step();
        return true;
    }
    return seekTo(std::max<qint64>(0, to));
}

// --- shared routines
// ------------------------------------------------------------------------------

void Jukebox::UpdateCaption() {
    emit captionChanged();
}

void Jukebox::MarkChanged() {
    if (DataChanged == 0) {
        DataChanged = 1;
        UpdateCaption();
    }
}

void Jukebox::ClearChanged() {
    if (DataChanged == 1) {
        DataChanged = 0;
        UpdateCaption();
    }
    TableEdited = 0;
}

qint16 Jukebox::PlayModeFlags() const {
    qint16 mode = 0;
    if (RandomMode)
        mode += 16;
    if (RepeatMode)
        mode += 8;
    if (GroupMode)
        mode += 2;
    if (PriorityMode)
        mode += 4;
    return mode;
}

void Jukebox::ApplyPlayMode() {
    qint16 mode = PlayModeFlags();
    if (!GroupMode && !PriorityMode)
        mode += 1;
    LastResult = stak_.SetPlayMode(mode, PriorityNumber, GroupNumber);
    if (LastResult != 0)
        ShowTableError(LastResult);
}

QString Jukebox::CutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString Jukebox::EntryDisplayName(int showTitles, qint16 index) {
    if (showTitles) {
        const qint16 r = stak_.GetInfo(index);
        if (r != 0)
            ShowTableError(r);
        const QString title = stak_.FileTitle();
        if (!title.isEmpty())
            return title;
        // An entry without a title of its own shows the file's title, if the file has one.
        if (stak_.GetFile(index) == 0) {
            const QString own = ownTitleOf(stak_.FilePath() + stak_.FileBase());
            if (!own.isEmpty())
                return own;
        }
    }
    const qint16 r = stak_.GetFile(index);
    if (r != 0)
        ShowTableError(r);
    return stak_.FileBase();
}

void Jukebox::ReadEnvFile() {
    for (QString& slot : RecentFiles)
        slot.clear();
    RecentCount = 0;
    // A first start finds the demo list in the File menu at once.
    if (!QFileInfo::exists(settings_.envFilePath())) {
        const QString demo = firstStartDemo();
        if (!demo.isEmpty()) {
            RecentFiles[1] = demo;
            RecentCount = 1;
        }
        emit recentFilesChanged();
        return;
    }
    const std::optional<QStringList> lines = settings_.readEnvLines();
    if (lines) {
        int next = 1;
        for (const QString& line : *lines) {
            if (line.isEmpty())
                continue;
            RecentFiles[next] = line;
            ++next;
            ++RecentCount;
        }
    }
    emit recentFilesChanged();
}

QString Jukebox::firstStartDemo() const {
    QString installed = env_.demoList;
    if (installed.isEmpty()) {
        installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                           QStringLiteral("orbelo32/demo/demo.obx"));
        // A program installed under a prefix the desktop does not search (a scratch prefix).
        const QFileInfo beside(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../share/orbelo32/demo/demo.obx"));
        if (installed.isEmpty() && beside.isFile())
            installed = beside.canonicalFilePath();
    }
    if (installed.isEmpty() || !QFileInfo(installed).isFile())
        return {};
    // The list is written back when the program ends (its play position): the user's own
    // copy, never the installed file. It names the installed pieces.
    const QString folder = dataFolder();
    const QString copy = QDir(folder).filePath(QStringLiteral("demo.obx"));
    if (QFileInfo::exists(copy))
        return copy;
    if (!QDir().mkpath(folder) || !QFile::copy(installed, copy)) {
        qCWarning(lcApp).noquote() << "the demo list could not be copied to" << copy;
        return {};
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    return copy;
}

void Jukebox::WriteEnvFile() {
    QStringList paths;
    for (int k = 1; k <= kRecentSlots; ++k)
        paths.append(RecentFiles[k]);
    settings_.writeEnvLines(paths);
}

void Jukebox::AddRecentFile() {
    if (DataPath.isEmpty())
        return;
    for (int k = 1; k <= RecentCount; ++k) {
        if (RecentFiles[k] == DataPath)
            return;
    }
    if (RecentCount == kRecentSlots) {
        // The oldest leaves the list.
        for (int k = 1; k <= 4; ++k)
            RecentFiles[k] = RecentFiles[k + 1];
        RecentFiles[5] = DataPath;
    } else {
        RecentFiles[RecentCount + 1] = DataPath;
        ++RecentCount;
    }
    emit recentFilesChanged();
}

void Jukebox::ListMidiDevices() {
    DeviceCount = static_cast<qint16>(std::clamp(env_.devices->count(), 0, 32767));
    DeviceCaps.assign(static_cast<std::size_t>(DeviceCount), MidiOutCaps{});
    for (int d = 0; d < DeviceCount; ++d) {
        MidiOutCaps caps;
        caps.szPname = CutAtNul(QString::fromStdString(env_.devices->name(d)));
        LastResult = 0;
        DeviceCaps[static_cast<std::size_t>(d)] = caps;
    }
    devicePresent_.assign(static_cast<std::size_t>(DeviceCount), false);
    for (int d = 0; d < DeviceCount; ++d)
        devicePresent_[static_cast<std::size_t>(d)] = env_.devices->present(d);
    emit devicesChanged();
    emit modesChanged();
}

QString Jukebox::TableErrorText(qint16 code) {
    switch (code) {
    case -1:
        return tr("初期化されていません");
    case -2:
        return tr("ファイルが開けません");
    case -5:
        return tr("バッファが空です");
    case -10:
        return tr("演奏テーブルの位置が最終です");
    case -11:
        return tr("演奏テーブルと演奏データが同期していません");
    case -20:
        return tr("パラメータに誤りがあります");
    case -30:
        return tr("フォーマットが違います");
    case -31:
        return tr("インフォメーション・データ読み込み時にエラー発生");
    case -32:
        return tr("インデックス・データ読み込み時にエラー発生");
    case -33:
        return tr("テーブル・データ読み込み時にエラー発生");
    case -34:
        return tr("ファイル・データ読み込み時にエラー発生");
    case -41:
        return tr("インフォメーション・データ書き込み時にエラー発生");
    case -42:
        return tr("インデックス・データ書き込み時にエラー発生");
    case -43:
        return tr("テーブル・データ書き込み時にエラー発生");
    case -44:
        return tr("ファイル・データ書き込み時にエラー発生");
    case -99:
        return tr("メモリ不足です");
    default:
        return tr("知られていないエラーです[CODE=%1]").arg(JoinNumber(code));
    }
}

void Jukebox::ShowTableError(qint16 code) {
    if (quiet_) {
        qCWarning(lcApp) << TableErrorText(code);
        return;
    }
    ui().MsgBox(nullptr, TableErrorText(code), MsgButtons::OK, MsgIcon::Exclamation,
                tr("ファイルテーブル"));
}

qint16 Jukebox::WriteTable(const QString& path) {
    const qint16 r = stak_.Write(path);
    if (r == 0 && path == DataPath)
        DataStamp = StampOf(path);
    return r;
}

WriteBackAnswer Jukebox::AskBeforeWriteBack() {
    if (DataPath.isEmpty() || CompareWithDisk(DataStamp, DataPath) != DiskChange::Changed)
        return WriteBackAnswer::Write;
    const int c = ui().Choose(
        nullptr,
        tr("%1 はほかのプログラムによって変更されています。\n上書きすると、その変更は失われます。")
            .arg(DataTitle),
        tr("ファイルセーブ"),
        {tr("上書き保存"), tr("ディスクの内容を残す"), tr("別の名前で保存...")});
    switch (c) {
    case 0:
        return WriteBackAnswer::Write;
    case 2:
        return WriteBackAnswer::SaveElsewhere;
    default:
        // Closed without an answer: nothing is written over the other program's file.
        return WriteBackAnswer::KeepTheirs;
    }
}

QString Jukebox::AsideName(const QString& path, const QDateTime& when) {
    const QFileInfo info(path);
    const QString stem =
        info.completeBaseName() + u'-' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = info.dir().filePath(stem + QStringLiteral(".obx"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = info.dir().filePath(stem + u'-' + QString::number(n) + QStringLiteral(".obx"));
    return aside;
}

} // namespace orbelo::app
