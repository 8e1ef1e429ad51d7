/*
 * Builds the tray's menu and icon and keeps them in step with the jukebox. Each transport item
 * calls its jukebox operation only while the jukebox has not ended and the matching transport
 * button is enabled. refresh() sets the icon's visibility, the items' enabled states, the
 * show/hide caption and the tooltip. It runs at construction, when the menu is about to open, and
 * on the jukebox's transport, mode and title signals, and it tells the jukebox each time whether
 * the icon is shown. Whether a tray exists comes from available_, which setTrayAvailable can
 * replace.
 */
#include "windows/TrayIcon.h"

#include "jukebox/Jukebox.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orbelo::app {

namespace {

// The transport bar's buttons, in its order.
enum Button { Prev, Next, Play, Pause, Back, Step, Stop };

} // namespace

TrayIcon::TrayIcon(Jukebox& jukebox, QWidget* mainWindow)
    : jukebox_(jukebox), mainWindow_(mainWindow),
      available_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
    setObjectName(QStringLiteral("TrayIcon"));
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    menu_->setAccessibleName(tr("Orbelo32 の操作"));
    // An item does what its transport button does, when that button would be enabled.
    auto item = [this](const char* name, const char* caption, int button,
                       void (Jukebox::*operation)()) {
        QAction* a = menu_->addAction(tr(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, button, operation] {
            // Checked again when the item fires, so an item left enabled by an older refresh does
            // nothing once its button is disabled or the jukebox has ended.
            if (!jukebox_.hasEnded() &&
                jukebox_.enabledControls().buttons[static_cast<std::size_t>(button)])
                (jukebox_.*operation)();
        });
        return a;
    };
    PlayItem = item("PlayItem", QT_TR_NOOP("再生"), Play, &Jukebox::play);
    PauseItem = item("PauseItem", QT_TR_NOOP("一時停止"), Pause, &Jukebox::pause);
    // Next and previous piece are the transport's Step and Back buttons, driving Jukebox::step and
    // Jukebox::back.
    NextItem = item("NextItem", QT_TR_NOOP("次の曲"), Step, &Jukebox::step);
    PrevItem = item("PrevItem", QT_TR_NOOP("前の曲"), Back, &Jukebox::back);
    menu_->addSeparator();
    // Left empty here; the refresh() at the end of the constructor sets the show or hide caption.
    ShowItem = menu_->addAction(QString());
    ShowItem->setObjectName(QStringLiteral("ShowItem"));
    connect(ShowItem, &QAction::triggered, this, &TrayIcon::toggleWindow);
    menu_->addSeparator();
    EndItem = menu_->addAction(tr("終了"));
    EndItem->setObjectName(QStringLiteral("EndItem"));
    connect(EndItem, &QAction::triggered, this, [this] {
        if (!jukebox_.hasEnded())
            jukebox_.ProgramEnd();
    });

    // The program's icon; a stock one where none was set (a test's application).
    const QIcon programIcon = QApplication::windowIcon();
    // Parented to this object, so the icon goes with it; menu_ has no parent and is deleted in the
    // destructor instead.
    icon_ = new QSystemTrayIcon(programIcon.isNull()
                                    ? QApplication::style()->standardIcon(QStyle::SP_MediaPlay)
                                    : programIcon,
                                this);
    icon_->setContextMenu(menu_);
    icon_->setToolTip(Jukebox::AppTitle());
    // A click on the icon shows or hides the window, as its menu item does.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            toggleWindow();
    });
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::refresh);
    connect(&jukebox_, &Jukebox::transportChanged, this, &TrayIcon::refresh);
    connect(&jukebox_, &Jukebox::modesChanged, this, &TrayIcon::refresh);
    connect(&jukebox_, &Jukebox::titleChanged, this, &TrayIcon::refresh);
    // Hidden directly on the end, and the jukebox is told the tray is gone, without waiting for a
    // refresh.
    connect(&jukebox_, &Jukebox::ended, this, [this] {
        icon_->hide();
        jukebox_.setTrayShown(false);
    });
    refresh();
}

TrayIcon::~TrayIcon() {
    delete menu_;
}

void TrayIcon::setTrayAvailable(std::function<bool()> available) {
    available_ = std::move(available);
    refresh();
}

bool TrayIcon::isShown() const {
    return icon_->isVisible();
}

void TrayIcon::refresh() {
    // All three must hold: with the setting on and a tray present, an ended jukebox still gives
    // false and hides the icon.
    const bool shown = jukebox_.trayIcon() && !jukebox_.hasEnded() && available_();
    if (shown != icon_->isVisible())
        icon_->setVisible(shown);
    jukebox_.setTrayShown(shown);
    const EnabledControls e = jukebox_.enabledControls();
    PlayItem->setEnabled(e.buttons[Play]);
    PauseItem->setEnabled(e.buttons[Pause]);
    NextItem->setEnabled(e.buttons[Step]);
    PrevItem->setEnabled(e.buttons[Back]);
    // With no main window the caption always offers to show the window.
    const bool windowShown = mainWindow_ && mainWindow_->isVisible();
    ShowItem->setText(windowShown ? tr("ウィンドウを隠す") : tr("ウィンドウを表示"));
    const QString title = jukebox_.titleText();
    icon_->setToolTip(title.isEmpty() ? Jukebox::AppTitle()
                                      : Jukebox::AppTitle() + QStringLiteral(" - ") + title);
}

void TrayIcon::toggleWindow() {
    if (!mainWindow_ || jukebox_.hasEnded())
        return;
    // The jukebox shows or hides the window; the refresh that follows flips this item's caption.
    jukebox_.requestWindowShown(!mainWindow_->isVisible());
    refresh();
}

} // namespace orbelo::app
