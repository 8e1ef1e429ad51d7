#pragma once
// One jukebox per desktop session. The running program offers the hand-over beside its
// player, on the player's bus name: object /org/orbelo/orbelo32, interface
// org.orbelo.Orbelo32, method Open(as files). A second start without --new-instance hands
// its file arguments (absolute paths) to it and ends; the running one raises its window and
// opens them as its own command line would, through the request queue (after an open
// question, one at a time; refused with org.freedesktop.DBus.Error.LimitsExceeded when the
// queue is full).

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>

#include <functional>
#include <memory>

namespace orbelo::app {

// The files to open; false when the request is refused.
using OpenHandedFiles = std::function<bool(const QStringList& files)>;

// org.orbelo.Orbelo32
class BusObject;

class HandOverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orbelo.Orbelo32")
public:
    HandOverAdaptor(BusObject* object, OpenHandedFiles open);

public slots:
    void Open(const QStringList& files);

private:
    BusObject& object_;
    OpenHandedFiles open_;
};

// The hand-over object on the bus. Registered before the player's name is taken, so that a
// program that finds the name finds the object too.
class HandOverService {
public:
    static constexpr const char* kObjectPath = "/org/orbelo/orbelo32";
    static constexpr const char* kInterface = "org.orbelo.Orbelo32";

    // Null when the object cannot be registered.
    static std::unique_ptr<HandOverService> start(QDBusConnection connection, OpenHandedFiles open);
    ~HandOverService();

private:
    explicit HandOverService(QDBusConnection connection);

    QDBusConnection connection_;
    std::unique_ptr<BusObject> object_;
};

// The second start's side: hands `files` to the program that owns the player's name.
struct HandOverResult {
    enum Outcome {
        Handed,   // the running program has them
        NoneRuns, // no program owns the name
        Refused,  // it refused them or did not answer; `message` says why
    };
    Outcome outcome = NoneRuns;
    QString message;
};

HandOverResult HandOver(const QStringList& files,
                        QDBusConnection connection = QDBusConnection::sessionBus());

} // namespace orbelo::app
