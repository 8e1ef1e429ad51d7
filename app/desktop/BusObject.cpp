/*
 * Sends a refusal error to a waiting D-Bus caller; accepted requests and calls not from the bus
 * get no reply here.
 */
#include "desktop/BusObject.h"

#include "toolkit/RequestQueue.h"

#include <QDBusError>

namespace orbelo::app {

void BusObject::answerRequest(bool accepted) const {
    if (!accepted && calledFromDBus())
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("Orbelo32 is busy: %1 requests wait for their turn")
                           .arg(RequestQueue::kLimit));
}

} // namespace orbelo::app
