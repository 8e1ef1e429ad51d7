/*
 * Program keeps the run's state in its own fields and drives the play table through TunestakCalls.
 * The constructor creates the factory, the table wrapper, the Mci sequencer and four hidden
 * windows. StartUp resets the state, reads the recent-files list, lists the devices and loads the
 * command-line file. ProgramEnd runs once: it writes the table back, stores the recent list, hides
 * the windows and calls endProcess. Recent files live in RecentFiles slots 1 to kRecentSlots and
 * are mirrored in the main window's DataFile menu. quiet_, set by EndWithoutQuestions, sends
 * errors to the log and skips every question.
 */
#include "state/Program.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "playback/Mci.h"
#include "state/Logging.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Numbers.h"
#include "toolkit/Toolkit.h"
#include "windows/HelpViewer.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"

#include "orbelo/component/Factory.h"
#include "orbelo/sequencer/Devices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

namespace orbelo::app {

namespace {

// The Windows font of the window designs is not on Linux: a Japanese font takes its place.
void substituteJapaneseFonts() {
    // The static flag applies the substitution once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList cjk{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                          QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")};
    for (const char* name : {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS PGothic"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

} // namespace

Program::Program(ProgramEnvironment env) : env_(std::move(env)), settings_(env_.configFolder) {
    substituteJapaneseFonts();
    // Without a caller-supplied end, the event loop is left with exit code 0.
    if (!env_.endProcess)
        env_.endProcess = [] { QCoreApplication::exit(0); };
    factory_ = env_.pluginFolders.isEmpty()
                   ? std::make_unique<orbelo::component::ControlFactory>()
                   : std::make_unique<orbelo::component::ControlFactory>(env_.pluginFolders);
    stak_ = std::make_unique<TunestakCalls>();
    // Mci dereferences devices and clock, so the environment must supply both as non-null.
    mci_ = std::make_unique<Mci>(*this, *env_.devices, *env_.clock, env_.frontOptions);

    // Start-up step 1: the four windows, hidden; OBMain creates Stak.
    obMain_ = new OBMain(*this);
    obOption_ = new OBOption(*this);
    fileApp_ = new FileApp(*this);
    propaty_ = new Propaty(*this);
    orbVersion_ = new ORBVersion(*this);
}

Program::~Program() {
    // The sequencer first: closing its aliases may still post notices to the main window.
    mci_.reset();
    delete helpViewer_;
    delete orbVersion_;
    delete propaty_;
    delete fileApp_;
    delete obOption_;
    delete obMain_;
}

HelpViewer& Program::helpViewer() {
    if (!helpViewer_)
        helpViewer_ = new HelpViewer(env_.helpFolder);
    return *helpViewer_;
}

void Program::StartUp(const QString& commandLine, bool show) {
    // 2. The entry data dialog right under the main window.
    obMain_->ensurePolished();
    const QRect main = obMain_->frameGeometry();
    // The entry dialog's top-left corner goes to the main window's bottom-left: a frame at (100,
    // 50) with height 300 gives (100, 350).
    propaty_->move(main.left(), main.top() + main.height());
    // 3.
    ReadEnvFile();
    // 4.
    Playing = 0;
    RandomMode = RepeatMode = GroupMode = PriorityMode = 0;
    ShowTitles = 0;
    TempoStep = 0;
    GroupNumber = 0;
    PriorityNumber = 0;
    DataTitle.clear();
    // DataChanged is already 0 when ClearChanged runs in step 6, so that step only clears
    // TableEdited and does not redraw the caption.
    DataChanged = 0;
    MidiPort = -1;
    LastShownSeconds = -1;
    // 5.
    obMain_->startState();
    // 6.
    ClearChanged();
    // 7.
    ListMidiDevices();
    // 8.
    obMain_->ShowTime();
    // 9.
    if (!commandLine.isEmpty()) {
        QString fname = CommandLineFile(commandLine);
        // Quotes are stripped before loading, so `"a b.obx"` loads `a b.obx`.
        obMain_->FileLoadFunc(fname);
    }
    // 10.
    UpdateCaption();
    if (show)
        obMain_->show();
}

QString Program::CommandLineFile(const QString& commandLine) {
    // Only the first character is tested; the last is dropped whatever it is: `"a.obx"` becomes
    // a.obx.
    if (commandLine.startsWith(u'"'))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

void Program::UpdateCaption() {
    // The caption shows DataTitle, or the translated new-data text when there is no title.
    obMain_->setWindowTitle(QStringLiteral("Orbelo32 [") +
                            (DataTitle.isEmpty() ? tr("新規ﾃﾞｰﾀ") : DataTitle) +
                            QStringLiteral("]"));
}

void Program::MarkChanged() {
    // The caption is redrawn only on the change from 0 to 1, not on every edit.
    if (DataChanged == 0) {
        DataChanged = 1;
        UpdateCaption();
    }
}

void Program::ClearChanged() {
    if (DataChanged == 1) {
        DataChanged = 0;
        UpdateCaption();
    }
    TableEdited = 0;
}

// Each mode adds its own value: random 16, repeat 8, priority 4, group 2. Random with group gives
// 18.
qint16 Program::PlayModeFlags() const {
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

void Program::ApplyPlayMode() {
    qint16 mode = PlayModeFlags();
    // 1 is added only when neither group nor priority is on: repeat alone gives 9.
    if (!GroupMode && !PriorityMode)
        mode += 1;
    // The result stays in LastResult; a nonzero result is shown as a table error.
    LastResult = stak_->SetPlayMode(mode, PriorityNumber, GroupNumber);
    if (LastResult != 0)
        ShowTableError(LastResult);
}

QString Program::CutAtNul(const QString& text) {
    // "abc\0xyz" becomes "abc"; text without a NUL is returned whole.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString Program::EntryDisplayName(int showTitles, qint16 index) {
    // A non-empty title is preferred; otherwise the file's base name is used. An error is shown,
    // but the name is still returned.
    if (showTitles) {
        const qint16 r = stak_->GetInfo(index);
        if (r != 0)
            ShowTableError(r);
        const QString title = stak_->FileTitle();
        if (!title.isEmpty())
            return title;
    }
    const qint16 r = stak_->GetFile(index);
    if (r != 0)
        ShowTableError(r);
    return stak_->FileBase();
}

void Program::ReadEnvFile() {
    MenuArray& items = obMain_->DataFile();
    // The menu and every slot are cleared first, so a file that cannot be read leaves an empty
    // list with only the disabled placeholder.
    items.unloadAll();
    for (QString& slot : RecentFiles)
        slot.clear();
    items.item(0)->setText(tr("ﾌｧｲﾙ名"));
    items.item(0)->setEnabled(false);
    RecentCount = 0;
    const std::optional<QStringList> lines = settings_.readEnvLines();
    // An empty optional leaves RecentCount at 0.
    if (!lines)
        return;
    int next = 1;
    for (const QString& line : *lines) {
        // Empty lines take no slot, so the blank lines WriteEnvFile writes for unused slots vanish
        // on reading.
        if (line.isEmpty())
            continue;
        // Slot k is shown in menu entry k-1.
        RecentFiles[next] = line;
        QAction* a = items.load(next - 1);
        a->setText(line);
        a->setEnabled(true);
        ++next;
        ++RecentCount;
    }
}

void Program::WriteEnvFile() {
    QStringList paths;
    // Every slot is passed, the empty ones included.
    for (int k = 1; k <= kRecentSlots; ++k)
        paths.append(RecentFiles[k]);
    settings_.writeEnvLines(paths);
}

void Program::AddRecentFile() {
    if (DataPath.isEmpty())
        return;
    // A path already in the list is left where it is, and its order does not change.
    for (int k = 1; k <= RecentCount; ++k) {
        if (RecentFiles[k] == DataPath)
            return;
    }
    MenuArray& items = obMain_->DataFile();
    // When the list is full, the oldest entry drops out and the others move up: [A,B,C,D,E] plus F
    // gives [B,C,D,E,F], and the menu texts are rewritten in place.
    if (RecentCount == kRecentSlots) {
        for (int k = 1; k <= 4; ++k) {
            RecentFiles[k] = RecentFiles[k + 1];
            items.item(k - 1)->setText(RecentFiles[k]);
        }
        RecentFiles[5] = DataPath;
        items.item(4)->setText(DataPath);
        return;
    }
    // When there is room, the path goes into the next free slot and a new menu entry is loaded for
    // it.
    const int slot = RecentCount + 1;
    RecentFiles[slot] = DataPath;
    QAction* a = items.load(slot - 1);
    a->setText(DataPath);
    a->setEnabled(true);
    ++RecentCount;
}

void Program::ListMidiDevices() {
    MenuArray& items = obMain_->MidiDevice();
    items.unloadAll();
    // The count is clamped to the qint16 range before it sizes DeviceCaps.
    DeviceCount = static_cast<qint16>(std::clamp(env_.devices->count(), 0, 32767));
    DeviceCaps.assign(static_cast<std::size_t>(DeviceCount), MidiOutCaps{});
    for (int d = 0; d < DeviceCount; ++d) {
        MidiOutCaps caps;
        caps.szPname = CutAtNul(QString::fromStdString(env_.devices->name(d)));
        LastResult = 0;
        DeviceCaps[static_cast<std::size_t>(d)] = caps;
        // Device d appears as menu entry d+1, because entry 0 is "Mapper". With two devices the
        // menu reads Mapper, device 0, device 1.
        QAction* a = items.load(d + 1);
        a->setText(caps.szPname);
    }
    items.item(0)->setText(QStringLiteral("Mapper"));
    // Only Mapper starts checked.
    for (int k = 0; k < items.count(); ++k)
        items.item(k)->setChecked(k == 0);
}

void Program::ProgramEnd() {
    // The guard makes the end run once, even when a signal, the end of the session and aboutToQuit
    // all call it.
    if (ended_)
        return;
    ended_ = true;
    // 1. The table goes back to its file at every exit, so the play position is kept.
    if (stak_->GetSize() != 0) {
        // An untitled table asks for a file name unless quiet_ is set. If the table is still
        // untitled afterwards, nothing is written.
        if (DataTitle.isEmpty() && !quiet_)
            obMain_->FileSave_Click();
        if (!DataTitle.isEmpty()) {
            writeBackAtExit();
        } else if (quiet_) {
            qCWarning(lcApp) << "the play list has no file name and was not saved";
        }
    }
    // 2.
    obMain_->shutDown();
    // 3. to 5.
    AddRecentFile();
    WriteEnvFile();
    if (helpViewer_)
        helpViewer_->close();
    obMain_->hide();
    obOption_->hide();
    fileApp_->hide();
    propaty_->hide();
    orbVersion_->hide();
    // endProcess runs last, after every window is hidden.
    env_.endProcess();
}

void Program::writeBackAtExit() {
    // Interactively, the user is asked only when the file changed on disk. KeepTheirs writes
    // nothing, and SaveElsewhere saves under a chosen name.
    if (!quiet_) {
        switch (AskBeforeWriteBack()) {
        case WriteBackAnswer::Write:
            break;
        case WriteBackAnswer::KeepTheirs:
            return;
        case WriteBackAnswer::SaveElsewhere:
            obMain_->FileSaveFunc(true);
            return;
        }
    } else if (CompareWithDisk(DataStamp, DataPath) == DiskChange::Changed) {
        // Nobody to ask: the other program's file stays, and ours goes beside it.
        const QString aside = AsideName(DataPath, QDateTime::currentDateTime());
        const qint16 r = stak_->Write(aside);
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

qint16 Program::WriteTable(const QString& path) {
    const qint16 r = stak_->Write(path);
    // DataStamp is refreshed only after a successful write to DataPath itself.
    if (r == 0 && path == DataPath)
        DataStamp = StampOf(path);
    return r;
}

WriteBackAnswer Program::AskBeforeWriteBack() {
    // With no path, or a file that did not change, the table is simply written.
    if (DataPath.isEmpty() || CompareWithDisk(DataStamp, DataPath) != DiskChange::Changed)
        return WriteBackAnswer::Write;
    const int c = ui().Choose(
        obMain_,
        tr("%1 はほかのプログラムによって変更されています。\n上書きすると、その変更は失われます。")
            .arg(DataTitle),
        tr("ファイルセーブ"),
        {tr("上書き保存"), tr("ディスクの内容を残す"), tr("別の名前で保存...")});
    // The button indices are 0, 1 and 2; the second button and a dialog closed without an answer
    // both give KeepTheirs.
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

QString Program::AsideName(const QString& path, const QDateTime& when) {
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix. The name is stem-yyyyMMdd-HHmmss.obx, and -2,
    // -3 and so on are added until the name is free. The result always ends in .obx.
    const QString stem =
        info.completeBaseName() + u'-' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = info.dir().filePath(stem + QStringLiteral(".obx"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = info.dir().filePath(stem + u'-' + QString::number(n) + QStringLiteral(".obx"));
    return aside;
}

QString Program::TableErrorText(qint16 code) {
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
        // An unlisted code is shown with its number.
        return tr("知られていないエラーです[CODE=%1]").arg(JoinNumber(code));
    }
}

void Program::EndWithoutQuestions() {
    // quiet_ is set before the end runs and stays set; if the end already ran, this call only sets
    // the flag.
    quiet_ = true;
    ProgramEnd();
}

void Program::ShowTableError(qint16 code) {
    // When no one is there to answer, the error text goes to the log instead of a message box.
    if (quiet_) {
        qCWarning(lcApp) << TableErrorText(code);
        return;
    }
    ui().MsgBox(obMain_, TableErrorText(code), MsgButtons::OK, MsgIcon::Exclamation,
                tr("ファイルテーブル"));
}

} // namespace orbelo::app
