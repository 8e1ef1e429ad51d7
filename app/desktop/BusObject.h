#pragma once
// An object on the session bus that adaptors answer for. The call being answered
// (QDBusContext) is kept on this object, not on the adaptor that runs it, so an adaptor
// answers through it.

#include <QDBusContext>
#include <QObject>

namespace orbelo::app {

class BusObject : public QObject, public QDBusContext {
    Q_OBJECT
public:
    using QObject::QObject;

    // A request the request queue refused: the caller hears why (when it waits for an
    // answer), as org.freedesktop.DBus.Error.LimitsExceeded.
    void answerRequest(bool accepted) const;
};

} // namespace orbelo::app
