#include "windows/OBMain.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "playback/Mci.h"
#include "state/Logging.h"
#include "state/Program.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/ElidedLabel.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Numbers.h"
#include "toolkit/Toolkit.h"
#include "toolkit/TransportBar.h"
#include "toolkit/Twips.h"
#include "windows/HelpViewer.h"
#include "windows/ORBVersion.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"

#include "orbelo/base/RegularFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace orbelo::app {

namespace {

constexpr int kClientWidthTwips = 4512;
constexpr int kClientHeightTwips = 852;

QFont designFont(double points) {
    QFont f(QString::fromUtf8("ＭＳ Ｐゴシック"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QLabel* makeLabel(QLabel* l, const char* name) {
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    l->setAutoFillBackground(true);
    return l;
}

void setColours(QLabel* l, Qt::GlobalColor back, Qt::GlobalColor text) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
}

} // namespace

OBMain::OBMain(Program& program) : program_(program) {
    setObjectName(QStringLiteral("OBMain"));
    // Fixed single border, no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    buildMenus();
    program_.mci().setNoticeWindow(MMControl1);

    QString error;
    StakControl =
        program_.factory().createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), this, &error);
    if (StakControl) {
        StakControl->hide();
        program_.Stak().setControl(StakControl);
    } else {
        qCCritical(lcApp) << "the play table control cannot be created:" << error;
    }
}

OBMain::~OBMain() = default;

void OBMain::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(SizeInTwips(kClientWidthTwips, kClientHeightTwips, this));
    setCentralWidget(client);

    TimmerCount = makeLabel(new QLabel(client), "TimmerCount");
    TimmerCount->setAccessibleName(tr("時間"));
    PlaceInTwips(TimmerCount, 120, 60, 852, 252);
    TimmerCount->setText(QStringLiteral("00 : 00"));
    TimmerCount->setAlignment(Qt::AlignCenter);
    TimmerCount->setFont(designFont(9));
    setColours(TimmerCount, Qt::black, Qt::green);

    Label1 = makeLabel(new ElidedLabel(client), "Label1");
    PlaceInTwips(Label1, 1140, 60, 2532, 252);
    Label1->setFont(designFont(10.2));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColours(Label1, Qt::black, Qt::white);
    Label1->installEventFilter(this);

    Label1->setAccessibleName(tr("曲名"));

    Label2 = makeLabel(new QLabel(client), "Label2");
    Label2->setAccessibleName(tr("演奏順の位置"));
    PlaceInTwips(Label2, 3720, 60, 732, 252);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAutoFillBackground(false);

    Temp = new QSlider(Qt::Horizontal, client);
    Temp->setObjectName(QStringLiteral("Temp"));
    PlaceInTwips(Temp, 60, 480, 972, 252);
    Temp->setRange(-10, 10);
    Temp->setValue(0);
    Temp->setTickPosition(QSlider::TicksBelow);
    Temp->setTickInterval(10);
    Temp->setPageStep(1);
    Temp->setAccessibleName(tr("テンポ"));
    Temp->setToolTip(tr("テンポ"));
    // The value's change and the end of a drag both report the slider's position.
    connect(Temp, &QSlider::valueChanged, this, [this] { Temp_Change(); });
    connect(Temp, &QSlider::sliderReleased, this, [this] { Temp_Change(); });

    MMControl1 = new TransportBar(client);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    MMControl1->setAccessibleName(tr("演奏操作"));
    PlaceInTwips(MMControl1, 1140, 420, 3192, 372);
    connect(MMControl1, &TransportBar::PlayClick, this,
            [this](qint16& c) { MMControl1_PlayClick(c); });
    connect(MMControl1, &TransportBar::PauseClick, this,
            [this](qint16& c) { MMControl1_PauseClick(c); });
    connect(MMControl1, &TransportBar::StopClick, this,
            [this](qint16& c) { MMControl1_StopClick(c); });
    connect(MMControl1, &TransportBar::StepClick, this,
            [this](qint16& c) { MMControl1_StepClick(c); });
    connect(MMControl1, &TransportBar::BackClick, this,
            [this](qint16& c) { MMControl1_BackClick(c); });
    connect(MMControl1, &TransportBar::Done, this, [this](int code) { MMControl1_Done(code); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void OBMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // A menu item whose check mark is state: the handler toggles it, not the click.
    auto handled = [this](QAction* a, void (OBMain::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler] {
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
    };
    auto item = [&](QMenu* menu, const char* name, const char* caption, const char* keys,
                    void (OBMain::*handler)(), bool checkable = false) {
        QAction* a = menu->addAction(tr(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (keys)
            a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setCheckable(checkable);
        handled(a, handler);
        return a;
    };

    file = bar->addMenu(tr("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("file"));
    FileCreate =
        item(file, "FileCreate", QT_TR_NOOP("新規作成(&N)"), "Ctrl+N", &OBMain::FileCreate_Click);
    FIleOpen = item(file, "FIleOpen", QT_TR_NOOP("開く(&O)"), "Ctrl+O", &OBMain::FIleOpen_Click);
    file->addSeparator()->setObjectName(QStringLiteral("sep1"));
    FileSave =
        item(file, "FileSave", QT_TR_NOOP("上書き保存(&S)"), "Ctrl+S", &OBMain::FileSave_Click);
    FileSaveAs = item(file, "FileSaveAs", QT_TR_NOOP("名前付き保存(&A)"), "Ctrl+A",
                      &OBMain::FileSaveAs_Click);
    file->addSeparator()->setObjectName(QStringLiteral("spe3"));
    FileEdit =
        item(file, "FileEdit", QT_TR_NOOP("ﾃﾞｰﾀ編集(&E)"), "Ctrl+E", &OBMain::FileEdit_Click);
    FileEdit->setEnabled(false);
    file->addSeparator()->setObjectName(QStringLiteral("sep4"));
    QAction* dataFile0 = file->addAction(tr("ﾌｧｲﾙ名"));
    dataFile0->setObjectName(QStringLiteral("DataFile"));
    dataFile0->setEnabled(false);
    file->addSeparator()->setObjectName(QStringLiteral("sep5"));
    ProgEnd = item(file, "ProgEnd", QT_TR_NOOP("終了(&X)"), "Ctrl+X", &OBMain::ProgEnd_Click);
    dataFile_ = std::make_unique<MenuArray>(file, dataFile0, [this](int k) { DataFile_Click(k); });

    Device = bar->addMenu(tr("ﾃﾞﾊﾞｲｽ(D)"));
    Device->setObjectName(QStringLiteral("Device"));
    QAction* mapper = Device->addAction(QString());
    mapper->setObjectName(QStringLiteral("MidiDevice"));
    mapper->setCheckable(true);
    midiDevice_ = std::make_unique<MenuArray>(Device, mapper, [this](int k) {
        // The handler sets every check mark itself.
        if (QAction* a = midiDevice_->item(k))
            a->setChecked(!a->isChecked());
        MidiDevice_Click(k);
    });

    Option = bar->addMenu(tr("ｵﾌﾟｼｮﾝ(&O)"));
    Option->setObjectName(QStringLiteral("Option"));
    RANDAM = item(Option, "RANDAM", QT_TR_NOOP("ﾗﾝﾀﾞﾑ"), nullptr, &OBMain::RANDAM_Click, true);
    REPEAT = item(Option, "REPEAT", QT_TR_NOOP("ｵｰﾄﾘﾋﾟｰﾄ"), nullptr, &OBMain::REPEAT_Click, true);
    TimeForm =
        item(Option, "TimeForm", QT_TR_NOOP("残り表示"), nullptr, &OBMain::TimeForm_Click, true);
    DispTitle =
        item(Option, "DispTitle", QT_TR_NOOP("ﾀｲﾄﾙ表示"), nullptr, &OBMain::DispTitle_Click, true);
    Reset = item(Option, "Reset", QT_TR_NOOP("ﾘｾｯﾄ"), nullptr, &OBMain::Reset_Click);
    Option->addSeparator()->setObjectName(QStringLiteral("sep"));
    IDC_PARAM =
        item(Option, "IDC_PARAM", QT_TR_NOOP("演奏設定"), nullptr, &OBMain::IDC_PARAM_Click);
    Volume = item(Option, "Volume", QT_TR_NOOP("ﾎﾞﾘｭｰﾑ"), nullptr, &OBMain::Volume_Click);

    Help = bar->addMenu(tr("ﾍﾙﾌﾟ"));
    Help->setObjectName(QStringLiteral("Help"));
    HelpMokuji = item(Help, "HelpMokuji", QT_TR_NOOP("目次"), nullptr, &OBMain::HelpMokuji_Click);
    Help->addSeparator()->setObjectName(QStringLiteral("sep11"));
    Version = item(Help, "Version", QT_TR_NOOP("バージョン"), nullptr, &OBMain::Version_Click);

    // The Device and Help menus have no access key in their captions: Alt+D and Alt+H open
    // them all the same, and F1 the help's contents (in no menu: the menus stay as designed).
    auto openMenu = [this, bar](const char* keys, QMenu* menu) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this,
                [bar, menu] { bar->setActiveAction(menu->menuAction()); });
        addAction(a);
    };
    openMenu("Alt+D", Device);
    openMenu("Alt+H", Help);
    auto* f1 = new QAction(this);
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, [this] { HelpMokuji_Click(); });
    addAction(f1);

    // The window is exactly its client area under the menu bar.
    setFixedSize(centralWidget()->width(), centralWidget()->height() + bar->sizeHint().height());
}

void OBMain::startState() {
    Label1->setText(QString());
    Label1->setToolTip(QString());
    TimeForm->setChecked(true);
}

void OBMain::shutDown() {
    Timer1->stop();
    program_.mci().MciClose();
}

// --- routines -------------------------------------------------------------------------------

void OBMain::setButtons(int prev, int next, int play, int pause, int back, int step, int stop) {
    // -1 leaves a button as it is.
    const int states[] = {prev, next, play, pause, back, step, stop};
    for (int b = 0; b < TransportBar::ButtonCount; ++b) {
        if (states[b] >= 0)
            MMControl1->setButtonEnabled(static_cast<TransportBar::Button>(b), states[b] == 1);
    }
}

void OBMain::setLabel2() {
    Label2->setText(FormatNumber(program_.PlayIndex + 1, QStringLiteral("###")) +
                    QStringLiteral("/") + FormatNumber(program_.EntryCount, QStringLiteral("###")));
}

int OBMain::LoadNextSong(qint16 direction) {
    Program& p = program_;
    TunestakCalls& stak = p.Stak();
    int result = 1;
    if (stak.GetSize() == 0)
        return 1;
    stak.SetFileTitle(QStringLiteral("MidiFile"));
    stak.SetFileBase(QStringLiteral("MidiFile"));
    p.PlayIndex = stak.GetPlayFname(direction);
    if (p.PlayIndex < 0) {
        result = 0;
        MMControl1_StopClick(0);
        if (p.PlayIndex == -10) {
            p.LastResult = stak.ResetPlayMode();
            p.PlayIndex = stak.GetPlayFname(direction);
            if (p.PlayIndex < 0)
                p.ShowTableError(p.PlayIndex);
        } else {
            p.ShowTableError(p.PlayIndex);
            if (p.PlayIndex == -11) {
                p.ui().MsgBox(this, tr("演奏データがありません。"), MsgButtons::OK,
                              MsgIcon::Exclamation, tr("ファイルテーブル"));
                p.PlayIndex = -1;
                emit playerStateChanged();
                return 0;
            }
        }
    }
    const QString path = stak.FileBase();
    p.LastResult = p.propaty().FillEntryDialog(p.PlayIndex);
    const QString name = p.EntryDisplayName(p.ShowTitles, p.PlayIndex);
    setLabel2();
    Mci& mci = p.mci();
    mci.MciClose();
    openFailure_ = mci.MciOpen(path) == 0 ? QString() : WhyNotPlayable(path);
    loadedPath_ = path;
    showEntryName(name);
    mci.MciSetPort();
    mci.MciReadTempo();
    mci.MciSetTempo();
    setButtons(1, 1, 1, 0, 1, 1, 0);
    emit playerStateChanged();
    return result;
}

QString OBMain::WhyNotPlayable(const QString& path) {
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return errno == ENOENT ? tr("見つかりません") : tr("読めません");
    ::close(fd);
    return tr("MIDI ファイルではありません");
}

void OBMain::showEntryName(const QString& name) {
    if (openFailure_.isEmpty()) {
        Label1->setText(name);
        Label1->setToolTip(name);
        return;
    }
    // Marked, and the reason at hand, without a message box that would stop the list.
    Label1->setText(QStringLiteral("× ") + name);
    Label1->setToolTip(name + u'\n' + openFailure_ + QStringLiteral(": ") + loadedPath_);
}

int OBMain::passOverUnplayable() {
    Program& p = program_;
    // Every entry once at most: with repeat on, the play order would go round for ever.
    for (int tries = p.Stak().GetSize(); !openFailure_.isEmpty() && tries > 0; --tries) {
        qCInfo(lcApp).noquote() << "passed over:" << loadedPath_ << "-" << openFailure_;
        p.MarkChanged();
        if (LoadNextSong(1) != 1)
            return 0;
    }
    if (openFailure_.isEmpty())
        return 1;
    // Nothing in the play order can be played: it ends as at its last entry.
    MMControl1_StopClick(0);
    p.LastResult = p.Stak().ResetPlayMode();
    LoadNextSong(1);
    return 0;
}

void OBMain::ShowTime() {
    Program& p = program_;
    const qint64 ms =
        TimeForm->isChecked() ? qint64(p.SongLength) - p.SongPosition : qint64(p.SongPosition);
    const qint64 seconds = ms / 1000;
    if (seconds == p.LastShownSeconds)
        return;
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds - 60 * minutes;
    TimmerCount->setText(FormatNumber(minutes, QStringLiteral("00")) + QStringLiteral(" : ") +
                         FormatNumber(rest, QStringLiteral("00")));
    p.LastShownSeconds = static_cast<qint32>(seconds);
}

void OBMain::MenuAction(bool flg) {
    for (QAction* a :
         {FileEdit, FIleOpen, FileSave, FileSaveAs, FileCreate, RANDAM, Reset, IDC_PARAM})
        a->setEnabled(flg);
    for (int k = 0; k < program_.RecentCount; ++k)
        dataFile_->item(k)->setEnabled(flg);
}

// --- transport --------------------------------------------------------------------------------

void OBMain::MMControl1_PlayClick(qint16) {
    Program& p = program_;
    // A jukebox goes on: an entry that cannot be played gives way to the next one.
    if (!openFailure_.isEmpty() && passOverUnplayable() != 1) {
        p.ui().MsgBox(this, tr("最後まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                      QString());
        return;
    }
    Timer1->start();
    p.Playing = 1;
    p.mci().Send(QStringLiteral("play Orbelo notify"), true);
    setButtons(-1, -1, 0, 1, -1, -1, 1);
    MenuAction(false);
    p.mci().MciReadTempo();
    p.mci().MciSetTempo();
    emit playerStateChanged();
}

void OBMain::MMControl1_PauseClick(qint16) {
    Program& p = program_;
    if (p.Playing == 0)
        return;
    Timer1->stop();
    p.Playing = 0;
    p.mci().Send(QStringLiteral("Pause Orbelo notify"), true);
    setButtons(-1, -1, 1, 0, -1, -1, -1);
    emit playerStateChanged();
}

void OBMain::MMControl1_StopClick(qint16) {
    Program& p = program_;
    Timer1->stop();
    p.Playing = 0;
    p.mci().Send(QStringLiteral("Stop Orbelo"), true);
    p.mci().Send(QStringLiteral("Seek Orbelo to Start"), true);
    setButtons(-1, -1, 1, 0, -1, -1, 0);
    p.mci().MciReadLength();
    p.mci().MciReadTempo();
    p.mci().MciSetTempo();
    MenuAction(true);
    emit playerStateChanged();
}

void OBMain::MMControl1_StepClick(qint16) {
    Program& p = program_;
    const bool wasPlaying = p.Playing == 1;
    p.MarkChanged();
    MMControl1_StopClick(0);
    if (LoadNextSong(1) != 1) {
        p.ui().MsgBox(this, tr("最後まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                      QString());
    } else if (wasPlaying) {
        MMControl1_PlayClick(0);
    }
}

void OBMain::MMControl1_BackClick(qint16) {
    Program& p = program_;
    const bool wasPlaying = p.Playing == 1;
    p.MarkChanged();
    MMControl1_StopClick(0);
    if (LoadNextSong(0) != 1) {
        p.ui().MsgBox(this, tr("最初まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                      QString());
    } else if (wasPlaying) {
        MMControl1_PlayClick(0);
    }
}

void OBMain::MMControl1_Done(int code) {
    Program& p = program_;
    if (p.hasEnded())
        return;
    p.MarkChanged();
    p.mci().Send(QStringLiteral("status Orbelo mode"));
    const QString mode = Program::CutAtNul(p.MciReply);
    if (code == 1 && mode == u"stopped" && p.Playing == 1) {
        if (LoadNextSong(1) == 1)
            MMControl1_PlayClick(0);
        else
            p.ui().MsgBox(this, tr("最後まで演奏しました。"), MsgButtons::OK, MsgIcon::Exclamation,
                          QString());
    }
}

void OBMain::Timer1_Timer() {
    Program& p = program_;
    p.mci().Send(QStringLiteral("status Orbelo position"));
    const double v = Mci::ReplyNumber(p.MciReply);
    p.SongPosition = static_cast<qint32>(std::clamp(v, -2147483648.0, 2147483647.0));
    ShowTime();
}

void OBMain::Temp_Change() {
    Program& p = program_;
    if (p.Stak().GetSize() != 0) {
        p.TempoStep = static_cast<qint16>(Temp->value());
        p.mci().MciSetTempo();
    }
    MMControl1->setFocus();
}

void OBMain::Label1_Click() {
    Program& p = program_;
    if (!Label1->text().isEmpty() && p.PlayIndex >= 0) {
        p.fileApp().SelectEntry(p.PlayIndex);
        p.fileApp().SelList_DblClick();
    }
}

bool OBMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && Label1->rect().contains(e->position().toPoint()))
            Label1_Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Option menu ------------------------------------------------------------------------------

void OBMain::RANDAM_Click() {
    Program& p = program_;
    if (p.Stak().GetSize() == 0)
        return;
    p.MarkChanged();
    RANDAM->setChecked(!RANDAM->isChecked());
    p.RandomMode = RANDAM->isChecked() ? -1 : 0;
    p.ApplyPlayMode();
}

void OBMain::REPEAT_Click() {
    Program& p = program_;
    if (p.Stak().GetSize() == 0)
        return;
    p.MarkChanged();
    REPEAT->setChecked(!REPEAT->isChecked());
    p.RepeatMode = REPEAT->isChecked() ? -1 : 0;
    p.ApplyPlayMode();
}

void OBMain::TimeForm_Click() {
    TimeForm->setChecked(!TimeForm->isChecked());
}

void OBMain::DispTitle_Click() {
    Program& p = program_;
    DispTitle->setChecked(!DispTitle->isChecked());
    p.fileApp().SetDispTitleBox(DispTitle->isChecked() ? 1 : 0);
    p.ShowTitles = DispTitle->isChecked() ? -1 : 0;
    p.fileApp().RedispList(p.ShowTitles);
    showEntryName(p.EntryDisplayName(p.ShowTitles, p.PlayIndex));
}

void OBMain::Reset_Click() {
    Program& p = program_;
    Temp->setValue(0);
    p.TempoStep = static_cast<qint16>(Temp->value());
    if (p.Stak().GetSize() == 0)
        return;
    p.MarkChanged();
    p.LastResult = p.Stak().ResetPlayMode();
    if (p.LastResult != 0)
        p.ShowTableError(p.LastResult);
    LoadNextSong(1);
}

void OBMain::IDC_PARAM_Click() {
    ShowBeside(&program_.obOption(), this, Beside::Right);
}

void OBMain::Volume_Click() {
    Program& p = program_;
    QString program = p.environment().settings.mixer;
    if (program.isEmpty()) {
        for (const QString& candidate : MixerCandidates()) {
            if (!QStandardPaths::findExecutable(candidate).isEmpty()) {
                program = candidate;
                break;
            }
        }
    }
    const QString shown = program.isEmpty() ? MixerCandidates().constFirst() : program;
    if (program.isEmpty() || !p.ui().StartProgram(program, {})) {
        p.ui().MsgBox(this, tr("%1が起動できませんでした").arg(shown), MsgButtons::OK,
                      MsgIcon::Exclamation, tr("ファイルテーブル"));
    }
}

// --- Device menu ------------------------------------------------------------------------------

void OBMain::MidiDevice_Click(int index) {
    Program& p = program_;
    for (int k = 0; k < midiDevice_->count(); ++k)
        midiDevice_->item(k)->setChecked(k == index);
    if (index == p.MidiPort + 1)
        return;
    p.MidiPort = static_cast<qint16>(index - 1);
    if (p.Playing == 1) {
        MMControl1_PauseClick(0);
        p.mci().MciSetPort();
        MMControl1_PlayClick(0);
    } else {
        p.mci().MciSetPort();
    }
}

// --- Help menu --------------------------------------------------------------------------------

void OBMain::HelpMokuji_Click() {
    HelpViewer& viewer = program_.helpViewer();
    ShowBeside(&viewer, this, Beside::Right);
    viewer.showContents();
}

void OBMain::Version_Click() {
    ShowBeside(&program_.orbVersion(), this, Beside::Right);
}

// --- closing ----------------------------------------------------------------------------------

void OBMain::ProgEnd_Click() {
    program_.ProgramEnd();
}

void OBMain::closeEvent(QCloseEvent* event) {
    program_.ProgramEnd();
    event->accept();
}

} // namespace orbelo::app
