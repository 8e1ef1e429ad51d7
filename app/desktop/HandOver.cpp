/*
 * Serves the hand-over's Open method on the bus for the running program and calls it from a second
 * start. The service registers one BusObject, whose adaptor passes the files to the callback and
 * reports a refusal through answerRequest. HandOver sends Open to the player's bus name and sorts
 * the reply into handed, none running or refused.
 */
#include "desktop/HandOver.h"

#include "desktop/BusObject.h"
#include "desktop/Mpris.h"
#include "toolkit/Logging.h"

#include <QDBusError>
#include <QDBusMessage>

namespace orbelo::app {

HandOverAdaptor::HandOverAdaptor(BusObject* object, OpenHandedFiles open)
    : QDBusAbstractAdaptor(object), object_(*object), open_(std::move(open)) {}

void HandOverAdaptor::Open(const QStringList& files) {
    qCDebug(lcApp) << "handed over:" << files;
    object_.answerRequest(open_(files));
}

HandOverService::HandOverService(QDBusConnection connection)
    : connection_(std::move(connection)), object_(std::make_unique<BusObject>()) {}

std::unique_ptr<HandOverService> HandOverService::start(QDBusConnection connection,
                                                        OpenHandedFiles open) {
    if (!connection.isConnected())
        return nullptr;
    // A plain new is used because the constructor is private. The adaptor below is a child of the
    // object and goes with it.
    std::unique_ptr<HandOverService> service(new HandOverService(connection));
    new HandOverAdaptor(service->object_.get(), std::move(open));
    if (!connection.registerObject(QString::fromLatin1(kObjectPath), service->object_.get(),
                                   QDBusConnection::ExportAdaptors)) {
        qCInfo(lcApp) << "hand-over: the object path is taken";
        return nullptr;
    }
    return service;
}

HandOverService::~HandOverService() {
    connection_.unregisterObject(QString::fromLatin1(kObjectPath));
}

HandOverResult HandOver(const QStringList& files, QDBusConnection connection) {
    if (!connection.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(Mpris::kServiceName), QString::fromLatin1(HandOverService::kObjectPath),
        QString::fromLatin1(HandOverService::kInterface), QStringLiteral("Open"));
    // Without auto-start the bus launches nothing, so an absent program shows as an error name
    // instead.
    call.setAutoStartService(false);
    call << files;
    const QDBusMessage reply = connection.call(call);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {HandOverResult::Handed, {}};
    const QString error = reply.errorName();
    if (error == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
        error == u"org.freedesktop.DBus.Error.ServiceUnknown")
        return {};
    // Any other error, such as LimitsExceeded or a timeout, counts as Refused and carries the
    // bus's message.
    return {HandOverResult::Refused, reply.errorMessage()};
}

} // namespace orbelo::app
