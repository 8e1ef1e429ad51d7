#pragma once
// The icon in the desktop's tray (StatusNotifierItem where the desktop has one): a view of the
// jukebox like the main window. Its menu plays, pauses, goes to the next or previous piece,
// shows or hides the main window and ends the program; its items are enabled as the
// transport bar's buttons. It is there while the setting is on and the desktop has a tray;
// without one nothing is shown and closing the main window ends the program as before.

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace orbelo::app {

class Jukebox;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // `mainWindow`: the window the show/hide item shows or hides.
    TrayIcon(Jukebox& jukebox, QWidget* mainWindow);
    ~TrayIcon() override;

    // Whether the desktop has a tray (default: Qt's answer); tests give their own.
    void setTrayAvailable(std::function<bool()> available);
    // The icon is in the tray.
    bool isShown() const;

    QMenu* menu() const { return menu_; }
    QAction* PlayItem = nullptr;
    QAction* PauseItem = nullptr;
    QAction* NextItem = nullptr;
    QAction* PrevItem = nullptr;
    QAction* ShowItem = nullptr;
    QAction* EndItem = nullptr;

private:
    void refresh();
    void toggleWindow();

    Jukebox& jukebox_;
    QWidget* mainWindow_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    std::function<bool()> available_;
};

} // namespace orbelo::app
