#include "desktop/DesktopIntegration.h"

#include "desktop/Mpris.h"
#include "desktop/RequestQueue.h"
#include "desktop/Seeking.h"
#include "state/Logging.h"

#include <QGuiApplication>

namespace orbelo::app {

DesktopIntegration::DesktopIntegration(Program& program, bool sessionBus) {
    // The desktop entry's name: the window's application id, and the player's DesktopEntry.
    QGuiApplication::setDesktopFileName(QStringLiteral("orbelo32"));
    seeking_ = std::make_unique<Seeking>(program);
    requests_ = std::make_unique<RequestQueue>();
    player_ = std::make_unique<MprisPlayer>(program, *seeking_, *requests_);
    // Without the bus's address nor a runtime folder (where a user's bus has its socket) there
    // is no session bus to ask for, and asking would only put warnings on the terminal.
    if (sessionBus && (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                       qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")))
        sessionBus = false;
    if (sessionBus) {
        mpris_ = Mpris::start(*player_);
        if (mpris_)
            qCDebug(lcApp) << "MPRIS:" << mpris_->serviceName();
    }
}

DesktopIntegration::~DesktopIntegration() = default;

} // namespace orbelo::app
