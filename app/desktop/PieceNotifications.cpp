/*
 * Sends a desktop notification when a newly loaded piece first starts to play. pieceLoaded only
 * marks the piece as pending; transportChanged announces it on the first Playing state after that,
 * if the setting is on and the bus is connected. send makes an asynchronous Notify call that
 * passes lastId_ as the id to replace, and the reply's id becomes lastId_ for the next call.
 */
#include "desktop/PieceNotifications.h"

#include "jukebox/Jukebox.h"
#include "toolkit/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace orbelo::app {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

PieceNotifications::PieceNotifications(Jukebox& jukebox, const QDBusConnection& bus)
    : jukebox_(jukebox), bus_(bus) {
    connect(&jukebox_, &Jukebox::pieceLoaded, this, [this] { pending_ = true; });
    connect(&jukebox_, &Jukebox::transportChanged, this, &PieceNotifications::transportChanged);
}

void PieceNotifications::transportChanged() {
    // A piece is new when it starts to play after it was loaded; a pause and play again is
    // the same piece.
    if (!pending_ || jukebox_.transport() != Transport::Playing)
        return;
    pending_ = false;
    // pending_ is already cleared here, so a piece that starts while notifications are off is
    // never announced later.
    if (!jukebox_.notifications() || !bus_.isConnected())
        return;
    send(jukebox_.loadedPieceTitle(), jukebox_.placeText());
}

void PieceNotifications::send(const QString& summary, const QString& body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orbelo32"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-gnome.music"));
    hints.insert(QStringLiteral("transient"), true);
    // Notify's arguments in order: app name, id to replace (0 before any reply: a new
    // notification), icon, summary, body, no actions, hints, and -1 for the server's default
    // timeout.
    call << Jukebox::AppTitle() << lastId_ << QStringLiteral("orbelo32") << summary << body
         << QStringList() << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            qCDebug(lcApp) << "no desktop notification:" << reply.error().message();
        else
            lastId_ = reply.value();
        // Deleted later because the watcher is the sender of the signal being handled.
        w->deleteLater();
    });
}

} // namespace orbelo::app
