/*
 * Builds the player's main window (a time display, title and place labels, a tempo slider, a
 * transport bar and menus) and hands user actions to the Jukebox it is given. Control runs one
 * way: most handlers forward to a single jukebox method, and the jukebox's change signals come
 * back into refresh, showTitle, showRecentFiles and showDevices, which set enabled states, check
 * marks and texts from the jukebox's state. Menu check marks follow that state, not the click that
 * toggled them. The constructor builds the controls before the menus, because buildMenus fixes the
 * window's size from the central widget's height.
 */
#include "windows/OBMain.h"

#include "jukebox/Jukebox.h"
#include "toolkit/DroppedFiles.h"
#include "toolkit/ElidedLabel.h"
#include "toolkit/MenuArray.h"
#include "toolkit/Toolkit.h"
#include "toolkit/TransportBar.h"
#include "toolkit/Twips.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace orbelo::app {

namespace {

// Size of the client area in twips, turned into a widget size by SizeInTwips; the menu bar is
// added on top of this in buildMenus.
constexpr int kClientWidthTwips = 4512;
constexpr int kClientHeightTwips = 852;

// Every label font is bold and takes a fractional point size, such as 10.2 for the title.
QFont designFont(double points) {
    QFont f(QString::fromUtf8("ＭＳ Ｐゴシック"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// Gives the label a plain one-pixel box and fills its background from the palette, so setColours
// can paint it; it returns the label so the call can wrap a new one.
QLabel* makeLabel(QLabel* l, const char* name) {
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    l->setAutoFillBackground(true);
    return l;
}

// Works on a copy of the label's palette: Window is the fill that autoFillBackground paints,
// WindowText is the text colour.
void setColours(QLabel* l, Qt::GlobalColor back, Qt::GlobalColor text) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    l->setPalette(p);
}

} // namespace

// The jukebox outlives the window: it is held by reference and every signal below is connected
// with this window as context.
OBMain::OBMain(Jukebox& jukebox) : jukebox_(jukebox) {
    setObjectName(QStringLiteral("OBMain"));
    // Fixed single border, no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Controls first: buildMenus ends by reading centralWidget(), which buildControls sets.
    buildControls();
    buildMenus();
    // Looked up by object name among the jukebox's children; it is null if the jukebox has no such
    // timer.
    Timer1 = jukebox_.findChild<QTimer*>(QStringLiteral("Timer1"));

    // The jukebox's changes, shown.
    connect(&jukebox_, &Jukebox::transportChanged, this, &OBMain::refresh);
    connect(&jukebox_, &Jukebox::modesChanged, this, &OBMain::refresh);
    connect(&jukebox_, &Jukebox::captionChanged, this,
            [this] { setWindowTitle(jukebox_.caption()); });
    connect(&jukebox_, &Jukebox::timeChanged, this,
            [this] { TimmerCount->setText(jukebox_.timeText()); });
    connect(&jukebox_, &Jukebox::titleChanged, this, &OBMain::showTitle);
    connect(&jukebox_, &Jukebox::recentFilesChanged, this, &OBMain::showRecentFiles);
    connect(&jukebox_, &Jukebox::devicesChanged, this, &OBMain::showDevices);
    connect(&jukebox_, &Jukebox::shapingChanged, this, &OBMain::refresh);
    connect(&jukebox_, &Jukebox::tempoSliderChanged, this, [this](int value) {
        // Set by the jukebox, which has already done what a move does.
        const QSignalBlocker quiet(Temp);
        // While the blocker lives, valueChanged stays silent, so Temp_Change does not send the
        // value back through tempoSliderMoved.
        Temp->setValue(value);
    });
    // At the end the window is hidden, and closeEvent then lets a close through because hasEnded
    // is true.
    connect(&jukebox_, &Jukebox::ended, this, &QWidget::hide);
    connect(&jukebox_, &Jukebox::windowShownRequested, this, [this](bool shown) {
        if (!shown) {
            hide();
            return;
        }
        // A minimised window needs showNormal to come back; show alone would leave it minimised.
        if (isMinimized())
            showNormal();
        else
            show();
        raise();
        activateWindow();
    });
    // Without this the drag handlers below are never called.
    setAcceptDrops(true);
    connect(&jukebox_, &Jukebox::raiseRequested, this, [this] {
        if (isMinimized())
            showNormal();
        else
            show();
        raise();
        activateWindow();
    });
    // Sets enabled states and check marks once at start, before any jukebox signal has arrived.
    refresh();
}

OBMain::~OBMain() = default;

void OBMain::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client area has a fixed size, so the window built around it in buildMenus cannot be
    // resized either.
    client->setFixedSize(SizeInTwips(kClientWidthTwips, kClientHeightTwips, this));
    setCentralWidget(client);

    TimmerCount = makeLabel(new QLabel(client), "TimmerCount");
    // A screen reader hears what each label shows (its name, which changes with the text and
    // is announced), then what it is (its description).
    TimmerCount->setAccessibleDescription(tr("時間"));
    PlaceInTwips(TimmerCount, 120, 60, 852, 252);
    TimmerCount->setText(QStringLiteral("00 : 00"));
    TimmerCount->setAlignment(Qt::AlignCenter);
    TimmerCount->setFont(designFont(9));
    // The time shows in green on black.
    setColours(TimmerCount, Qt::black, Qt::green);

    // Built as an ElidedLabel so a long title is cut to fit its fixed width; the event filter
    // turns a click on it into Label1_Click.
    Label1 = makeLabel(new ElidedLabel(client), "Label1");
    PlaceInTwips(Label1, 1140, 60, 2532, 252);
    Label1->setFont(designFont(10.2));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColours(Label1, Qt::black, Qt::white);
    Label1->installEventFilter(this);

    Label1->setAccessibleDescription(tr("曲名"));

    Label2 = makeLabel(new QLabel(client), "Label2");
    Label2->setAccessibleDescription(tr("演奏順の位置"));
    PlaceInTwips(Label2, 3720, 60, 732, 252);
    Label2->setAlignment(Qt::AlignCenter);
    // Turns off the fill makeLabel set, so this label shows its parent's background rather than
    // its own palette.
    Label2->setAutoFillBackground(false);

    Temp = new QSlider(Qt::Horizontal, client);
    Temp->setObjectName(QStringLiteral("Temp"));
    PlaceInTwips(Temp, 60, 480, 972, 252);
    // With range -10 to 10 and tick interval 10, ticks appear at -10, 0 and 10; each page step
    // moves the tempo by one.
    Temp->setRange(-10, 10);
    Temp->setValue(0);
    Temp->setTickPosition(QSlider::TicksBelow);
    Temp->setTickInterval(10);
    Temp->setPageStep(1);
    Temp->setAccessibleName(tr("テンポ"));
    Temp->setToolTip(tr("テンポ"));
    // The value's change and the end of a drag both report the slider's position.
    connect(Temp, &QSlider::valueChanged, this, [this] { Temp_Change(); });
    // A drag fires valueChanged as the handle moves and then this on release, so Temp_Change can
    // be called twice for one final value.
    connect(Temp, &QSlider::sliderReleased, this, [this] { Temp_Change(); });

    MMControl1 = new TransportBar(client);
    MMControl1->setObjectName(QStringLiteral("MMControl1"));
    MMControl1->setAccessibleName(tr("演奏操作"));
    PlaceInTwips(MMControl1, 1140, 420, 3192, 372);
    // The button handlers ignore the qint16 each signal passes by reference.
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
}

void OBMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // A menu item whose check mark is state: the handler toggles it, not the click.
    auto handled = [this](QAction* a, void (OBMain::*handler)()) {
        connect(a, &QAction::triggered, this, [this, a, handler] {
            // Qt has already flipped the mark when triggered fires; flipping it back leaves it as
            // before, for refresh to set from the jukebox.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
    };
    // A null keys gives no shortcut; the caption is marked with QT_TR_NOOP at each call and
    // translated here by tr.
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
    // Starts disabled; refresh later enables it from editList.
    FileEdit->setEnabled(false);
    file->addSeparator()->setObjectName(QStringLiteral("sep4"));
    // Item 0 of the recent-files array: a disabled placeholder until showRecentFiles gives it a
    // file name.
    QAction* dataFile0 = file->addAction(tr("ﾌｧｲﾙ名"));
    dataFile0->setObjectName(QStringLiteral("DataFile"));
    dataFile0->setEnabled(false);
    file->addSeparator()->setObjectName(QStringLiteral("sep5"));
    ProgEnd = item(file, "ProgEnd", QT_TR_NOOP("終了(&X)"), "Ctrl+X", &OBMain::ProgEnd_Click);
    // The callback receives the index of the recent-file item chosen and opens that entry.
    dataFile_ = std::make_unique<MenuArray>(file, dataFile0, [this](int k) { DataFile_Click(k); });

    Device = bar->addMenu(tr("ﾃﾞﾊﾞｲｽ(D)"));
    Device->setObjectName(QStringLiteral("Device"));
    // Item 0 of the device array, captioned Mapper by showDevices; device d sits at item d+1.
    QAction* mapper = Device->addAction(QString());
    mapper->setObjectName(QStringLiteral("MidiDevice"));
    mapper->setCheckable(true);
    // Same undo of Qt's toggle as in handled, for the array's items.
    midiDevice_ = std::make_unique<MenuArray>(Device, mapper, [this](int k) {
        // The handler sets every check mark itself.
        if (QAction* a = midiDevice_->item(k))
            a->setChecked(!a->isChecked());
        MidiDevice_Click(k);
    });
    // Ports found only on demand are in the menu as it opens.
    connect(Device, &QMenu::aboutToShow, &jukebox_, &Jukebox::lookAtDevices);
    Device->addSeparator()->setObjectName(QStringLiteral("sepSoundFont"));
    ChooseSoundFont = item(Device, "ChooseSoundFont", QT_TR_NOOP("SoundFont..."), nullptr,
                           &OBMain::ChooseSoundFont_Click);
    SystemSoundFonts = Device->addMenu(tr("システムの SoundFont"));
    SystemSoundFonts->setObjectName(QStringLiteral("SystemSoundFonts"));
    // The system's SoundFonts as they are when the menu opens.
    connect(SystemSoundFonts, &QMenu::aboutToShow, this, &OBMain::showSystemSoundFonts);
    // Filled once now so the submenu's enabled state is right before it is first opened.
    showSystemSoundFonts();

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
    ResumeInside = item(Option, "ResumeInside", QT_TR_NOOP("曲の途中から再開"), nullptr,
                        &OBMain::ResumeInside_Click, true);
    KeepLoops = item(Option, "KeepLoops", QT_TR_NOOP("ループを守る"), nullptr,
                     &OBMain::KeepLoops_Click, true);
    MatchLoudness = item(Option, "MatchLoudness", QT_TR_NOOP("音量をそろえる"), nullptr,
                         &OBMain::MatchLoudness_Click, true);
    TrayIconItem = item(Option, "TrayIconItem", QT_TR_NOOP("タスクトレイに表示"), nullptr,
                        &OBMain::TrayIconItem_Click, true);
    NotifyItem = item(Option, "NotifyItem", QT_TR_NOOP("曲ごとにデスクトップ通知"), nullptr,
                      &OBMain::NotifyItem_Click, true);

    View = bar->addMenu(tr("表示(&V)"));
    View->setObjectName(QStringLiteral("View"));
    ShowLyrics =
        item(View, "ShowLyrics", QT_TR_NOOP("歌詞(&L)"), nullptr, &OBMain::ShowLyrics_Click);
    ShowChannels = item(View, "ShowChannels", QT_TR_NOOP("チャンネル(&C)"), nullptr,
                        &OBMain::ShowChannels_Click);
    Transpose = View->addMenu(tr("移調(&T)"));
    Transpose->setObjectName(QStringLiteral("Transpose"));
    TransposeUp = item(Transpose, "TransposeUp", QT_TR_NOOP("半音上げる"), "Ctrl+Up",
                       &OBMain::TransposeUp_Click);
    TransposeDown = item(Transpose, "TransposeDown", QT_TR_NOOP("半音下げる"), "Ctrl+Down",
                         &OBMain::TransposeDown_Click);
    TransposeReset = item(Transpose, "TransposeReset", QT_TR_NOOP("元の高さ"), nullptr,
                          &OBMain::TransposeReset_Click);

    // Help last, as on every desktop.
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
    // Ctrl+Left and Ctrl+Right seek by kSeekKeyMs backwards and forwards; the window-wide context
    // makes them work whichever control has focus.
    auto seekKey = [this](const char* name, Qt::Key key, qint64 deltaMs) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(Qt::ControlModifier | key));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, deltaMs] { jukebox_.seekBy(deltaMs); });
        addAction(a);
        return a;
    };
    SeekBack = seekKey("SeekBack", Qt::Key_Left, -Jukebox::kSeekKeyMs);
    SeekForward = seekKey("SeekForward", Qt::Key_Right, Jukebox::kSeekKeyMs);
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

// Reads all its states from the jukebox, so it can run after any change and always leave the menus
// and buttons matching it.
void OBMain::refresh() {
    const EnabledControls e = jukebox_.enabledControls();
    // Button b of the bar takes its enabled state from buttons[b], so both follow the
    // TransportBar::Button order.
    for (int b = 0; b < TransportBar::ButtonCount; ++b)
        MMControl1->setButtonEnabled(static_cast<TransportBar::Button>(b),
                                     e.buttons[static_cast<std::size_t>(b)]);
    for (QAction* a : {FIleOpen, FileSave, FileSaveAs, FileCreate, RANDAM, Reset, IDC_PARAM})
        a->setEnabled(e.fileCommands);
    FileEdit->setEnabled(e.editList);
    // Only items 0 to RecentCount-1 exist, as showRecentFiles loads them.
    for (int k = 0; k < jukebox_.RecentCount; ++k)
        dataFile_->item(k)->setEnabled(e.fileCommands);
    RANDAM->setChecked(jukebox_.RandomMode != 0);
    REPEAT->setChecked(jukebox_.RepeatMode != 0);
    TimeForm->setChecked(jukebox_.remainingTime());
    DispTitle->setChecked(jukebox_.ShowTitles != 0);
    ResumeInside->setChecked(jukebox_.resumeInsidePiece());
    KeepLoops->setChecked(jukebox_.keepLoops());
    MatchLoudness->setChecked(jukebox_.matchLoudness());
    TrayIconItem->setChecked(jukebox_.trayIcon());
    NotifyItem->setChecked(jukebox_.notifications());
    for (int k = 0; k < midiDevice_->count(); ++k)
        midiDevice_->item(k)->setChecked(k == jukebox_.MidiPort + 1);
    Label2->setText(jukebox_.placeText());
    const int t = jukebox_.transpose();
    // The transpose is shown only in the tooltip: 3 gives "+3", -2 gives "-2", and 0 clears it.
    Label2->setToolTip(
        t == 0 ? QString()
               : tr("移調: %1").arg(t > 0 ? QStringLiteral("+%1").arg(t) : QString::number(t)));
}

void OBMain::showTitle() {
    Label1->setText(jukebox_.titleText());
    Label1->setToolTip(jukebox_.titleTip());
    Label2->setText(jukebox_.placeText());
}

void OBMain::showRecentFiles() {
    MenuArray& items = *dataFile_;
    items.unloadAll();
    // With no recent files the placeholder stays as item 0, disabled, so the menu never has an
    // empty slot.
    if (jukebox_.RecentCount == 0) {
        items.item(0)->setText(tr("ﾌｧｲﾙ名"));
        items.item(0)->setEnabled(false);
        return;
    }
    // RecentFiles runs from 1 to RecentCount; entry k goes to item k-1, and item 0 is reused, not
    // loaded.
    for (int k = 1; k <= jukebox_.RecentCount; ++k) {
        QAction* a = k == 1 ? items.item(0) : items.load(k - 1);
        a->setText(jukebox_.RecentFiles[k]);
        a->setEnabled(jukebox_.enabledControls().fileCommands);
    }
}

void OBMain::showDevices() {
    MenuArray& items = *midiDevice_;
    items.unloadAll();
    for (int d = 0; d < jukebox_.DeviceCount; ++d) {
        // Loaded at d+1 so item 0 stays the mapper.
        QAction* a = items.load(d + 1);
        a->setText(jukebox_.DeviceCaps[static_cast<std::size_t>(d)].szPname);
        // A port that went away keeps its item, hidden, so item k stays device k-1.
        a->setVisible(jukebox_.devicePresent(d));
    }
    items.item(0)->setText(QStringLiteral("Mapper"));
    // Same check rule as in refresh: item k is checked when k equals MidiPort+1.
    for (int k = 0; k < items.count(); ++k)
        items.item(k)->setChecked(k == jukebox_.MidiPort + 1);
}

// --- routines -------------------------------------------------------------------------------

int OBMain::LoadNextSong(qint16 direction) {
    return jukebox_.LoadNextSong(direction);
}

void OBMain::ShowTime() {
    jukebox_.ShowTime();
}

int OBMain::FileLoadFunc(QString& fname) {
    return jukebox_.FileLoadFunc(fname);
}

int OBMain::FileSaveFunc(bool dlgOpen) {
    return jukebox_.FileSaveFunc(dlgOpen);
}

// --- transport --------------------------------------------------------------------------------

void OBMain::MMControl1_PlayClick(qint16) {
    jukebox_.play();
}

void OBMain::MMControl1_PauseClick(qint16) {
    jukebox_.pause();
}

void OBMain::MMControl1_StopClick(qint16) {
    jukebox_.stop();
}

void OBMain::MMControl1_StepClick(qint16) {
    jukebox_.step();
}

void OBMain::MMControl1_BackClick(qint16) {
    jukebox_.back();
}

void OBMain::MMControl1_Done(int code) {
    jukebox_.Done(code);
}

void OBMain::Timer1_Timer() {
    jukebox_.timerTick();
}

void OBMain::Temp_Change() {
    jukebox_.tempoSliderMoved(Temp->value());
    // After each report focus moves to the transport bar, off the slider.
    MMControl1->setFocus();
}

void OBMain::Label1_Click() {
    jukebox_.showLoadedEntry();
}

bool OBMain::eventFilter(QObject* watched, QEvent* event) {
    // A click counts only on a left-button release inside the label, so pressing and dragging off
    // it does nothing.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && Label1->rect().contains(e->position().toPoint()))
            Label1_Click();
    }
    // The event is passed on, not consumed, so the label still gets it.
    return QMainWindow::eventFilter(watched, event);
}

// --- Option, Device and Help menus --------------------------------------------------------------

void OBMain::RANDAM_Click() {
    jukebox_.toggleRandom();
}

void OBMain::REPEAT_Click() {
    jukebox_.toggleRepeat();
}

// Toggles from the jukebox's own state, not the menu's check mark, which handled has already put
// back.
void OBMain::TimeForm_Click() {
    jukebox_.setRemainingTime(!jukebox_.remainingTime());
}

void OBMain::DispTitle_Click() {
    jukebox_.setShowTitles(jukebox_.ShowTitles == 0);
}

void OBMain::Reset_Click() {
    jukebox_.reset();
}

void OBMain::IDC_PARAM_Click() {
    jukebox_.requestWindow(WindowRequest::Options);
}

void OBMain::Volume_Click() {
    jukebox_.startVolumeControl();
}

void OBMain::ShowLyrics_Click() {
    jukebox_.requestWindow(WindowRequest::Lyrics);
}

void OBMain::ShowChannels_Click() {
    jukebox_.requestWindow(WindowRequest::Channels);
}

void OBMain::TransposeUp_Click() {
    jukebox_.transposeBy(1);
}

void OBMain::TransposeDown_Click() {
    jukebox_.transposeBy(-1);
}

void OBMain::TransposeReset_Click() {
    jukebox_.setTranspose(0);
}

void OBMain::ChooseSoundFont_Click() {
    FileDialogRequest request;
    request.filter = QStringLiteral("SoundFont|*.sf2;*.sf3");
    // With no SoundFont set the dialog starts in a fixed system folder; otherwise in the folder of
    // the current file.
    request.folder = jukebox_.soundFont().isEmpty()
                         ? QStringLiteral("/usr/share/sounds/sf2")
                         : QFileInfo(jukebox_.soundFont()).absolutePath();
    const FileDialogResult chosen = jukebox_.ui().ShowFileDialog(this, request);
    // A cancelled dialog or an empty path leaves the SoundFont unchanged.
    if (chosen.outcome == FileDialogResult::Chosen && !chosen.fullPath.isEmpty())
        jukebox_.setSoundFont(chosen.fullPath);
}

void OBMain::showSystemSoundFonts() {
    // Rebuilt on each opening: clear removes the old actions with their connections before the
    // list is read again.
    SystemSoundFonts->clear();
    const QStringList fonts = Jukebox::SystemSoundFonts();
    for (const QString& path : fonts) {
        QAction* a = SystemSoundFonts->addAction(QFileInfo(path).completeBaseName());
        a->setToolTip(path);
        a->setCheckable(true);
        // Only the path equal to the jukebox's SoundFont gets a check mark, so a SoundFont chosen
        // from elsewhere checks none.
        a->setChecked(path == jukebox_.soundFont());
        connect(a, &QAction::triggered, this, [this, path] { jukebox_.setSoundFont(path); });
    }
    // With no system SoundFonts the submenu is greyed out rather than shown empty.
    SystemSoundFonts->setEnabled(!fonts.isEmpty());
}

void OBMain::KeepLoops_Click() {
    jukebox_.setKeepLoops(!jukebox_.keepLoops());
}

void OBMain::MatchLoudness_Click() {
    jukebox_.setMatchLoudness(!jukebox_.matchLoudness());
}

void OBMain::ResumeInside_Click() {
    jukebox_.setResumeInsidePiece(!jukebox_.resumeInsidePiece());
}

void OBMain::TrayIconItem_Click() {
    jukebox_.setTrayIcon(!jukebox_.trayIcon());
}

void OBMain::NotifyItem_Click() {
    jukebox_.setNotifications(!jukebox_.notifications());
}

void OBMain::MidiDevice_Click(int index) {
    jukebox_.chooseDevice(index);
    refresh(); // the check mark goes back to the device in use when it did not change
}

void OBMain::HelpMokuji_Click() {
    jukebox_.requestWindow(WindowRequest::Help);
}

void OBMain::Version_Click() {
    jukebox_.requestWindow(WindowRequest::Version);
}

// --- File menu ----------------------------------------------------------------------------------

void OBMain::FileSave_Click() {
    jukebox_.save();
}

void OBMain::FileSaveAs_Click() {
    jukebox_.saveAs();
}

void OBMain::FileCreate_Click() {
    jukebox_.newList();
}

void OBMain::FIleOpen_Click() {
    jukebox_.open();
}

void OBMain::DataFile_Click(int index) {
    jukebox_.openRecent(index);
}

void OBMain::FileEdit_Click() {
    jukebox_.editList();
}

void OBMain::ProgEnd_Click() {
    jukebox_.ProgramEnd();
}

void OBMain::closeEvent(QCloseEvent* event) {
    // With the icon in the tray the window only goes out of sight; the program plays on.
    if (jukebox_.closeHidesWindow() && !jukebox_.hasEnded()) {
        hide();
        event->ignore();
        return;
    }
    // Otherwise closing the window ends the program through the same call as the exit menu item.
    jukebox_.ProgramEnd();
    event->accept();
}

void OBMain::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag that carries files DroppedFiles accepts is offered the drop cursor.
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Drag-move must be accepted as well, or the drop would be refused once the pointer moves.
void OBMain::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void OBMain::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // The drop ends before the work starts: a question the work asks must not hold the
    // file manager's drag.
    QMetaObject::invokeMethod(
        this, [this, files] { jukebox_.openDropped(files); }, Qt::QueuedConnection);
}

} // namespace orbelo::app
