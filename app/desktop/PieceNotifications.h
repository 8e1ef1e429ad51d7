#pragma once
// A desktop notification (org.freedesktop.Notifications on the session bus) when a new piece
// starts to play: its title, and its place in the play order ("3/12"). Each replaces the one
// before, so that a list played through leaves one notification, not a pile. Off unless the
// setting is on; without a notification service on the bus nothing happens (the calls do not
// wait for an answer).

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace orbelo::app {

class Jukebox;

class PieceNotifications : public QObject {
    Q_OBJECT
public:
    PieceNotifications(Jukebox& jukebox, const QDBusConnection& bus);

    // The id the service gave the last notification (0: none yet).
    uint lastId() const { return lastId_; }

private:
    void transportChanged();
    void send(const QString& summary, const QString& body);

    Jukebox& jukebox_;
    QDBusConnection bus_;
    bool pending_ = false; // a piece was loaded and has not yet been announced
    uint lastId_ = 0;
};

} // namespace orbelo::app
