#include "desktop/DesktopIntegration.h"

#include "desktop/HandOver.h"
#include "desktop/MidiArguments.h"
#include "desktop/Mpris.h"
#include "desktop/PieceNotifications.h"
#include "jukebox/Jukebox.h"
#include "toolkit/Logging.h"
#include "toolkit/RequestQueue.h"

#include <QGuiApplication>

namespace orbelo::app {

bool SessionBusExpected() {
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
           !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
}

DesktopIntegration::DesktopIntegration(Jukebox& jukebox, bool sessionBus, bool newInstance) {
    // The desktop entry's name: the window's application id, and the player's DesktopEntry.
    QGuiApplication::setDesktopFileName(QStringLiteral("orbelo32"));
    requests_ = std::make_unique<RequestQueue>();
    player_ = std::make_unique<MprisPlayer>(jukebox, *requests_);
    if (!sessionBus || !SessionBusExpected())
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    notifications_ = std::make_unique<PieceNotifications>(jukebox, bus);
    // A second start's files: the window comes up at once (once start-up has shown it), the
    // files are opened in their turn.
    handOver_ = HandOverService::start(bus, [this, &jukebox](const QStringList& files) {
        if (!jukebox.hasEnded())
            jukebox.requestRaise();
        return requests_->add([&jukebox, files] {
            if (!jukebox.hasEnded())
                OpenFiles(jukebox, files);
        });
    });
    mpris_ = Mpris::start(*player_, bus, newInstance, &anotherInstanceRuns_);
    if (mpris_)
        qCDebug(lcApp) << "MPRIS:" << mpris_->serviceName();
    else
        handOver_.reset();
}

DesktopIntegration::~DesktopIntegration() = default;

} // namespace orbelo::app
