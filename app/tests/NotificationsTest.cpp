// The desktop notification of each new piece, sent to a notification service of the test's
// own on a private session bus (the test runs under dbus-run-session).

#include "AppFixture.h"

#include "desktop/PieceNotifications.h"
#include "jukebox/Jukebox.h"
#include "windows/OBMain.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

// org.freedesktop.Notifications as a desktop offers it: Notify answers an id, the same id
// when the call asked to replace it.
class FakeNotifications final : public QDBusVirtualObject {
public:
    // One record per Notify call the fake answers: the id the call asked to replace, and its
    // summary and body.
    struct Shown {
        uint replaces;
        QString summary, body;
    };
    QList<Shown> shown;

    QString introspect(const QString&) const override { return {}; }
    // Only an eight-argument Notify is handled. In the Notifications spec, argument 1 is
    // replaces_id, 3 is the summary and 4 is the body. Anything else returns false, so the bus
    // treats it as unhandled.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() != u"Notify" || m.arguments().size() != 8)
            return false;
        const QVariantList a = m.arguments();
        const uint replaces = a[1].toUInt();
        shown.append({replaces, a[3].toString(), a[4].toString()});
        // A new notification gets 41 plus the count so far, so the first (count 1 after the
        // append) is 42. A call that names an id to replace gets that same id back.
        bus.send(m.createReply(QVariant::fromValue(replaces ? replaces : uint(41 + shown.size()))));
        return true;
    }
};

// Runs the event loop in 10 ms slices until done() holds or ms passes, because D-Bus calls and
// replies only move through the loop. It returns one final check, so a condition met just at the
// timeout still counts.
template <typename F> bool waitFor(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class Notifications : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The skip comes before start(), so no list or jukebox is built when there is no bus.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the test runs under dbus-run-session)";
        start(writeList(QStringLiteral("list.obx"),
                        {{writeMidi(QStringLiteral("p0.mid"), 2000), QStringLiteral("朝の曲")},
                         {writeMidi(QStringLiteral("p1.mid"), 2000)},
                         {writeMidi(QStringLiteral("p2.mid"), 2000)}}));
        // Made after start() so it has the jukebox. It calls the plain session connection, not the
        // service's own one.
        notifications_ =
            std::make_unique<PieceNotifications>(jukebox(), QDBusConnection::sessionBus());
    }
    void TearDown() override {
        // The notifier is dropped before the service it talked to is unregistered and its
        // connection closed.
        notifications_.reset();
        if (serviceBus_) {
            serviceBus_->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            serviceBus_->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            // The name matches the one given to connectToBus in offerService().
            QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
        }
        AppFixture::TearDown();
    }
    // The service, on a connection of its own.
    void offerService() {
        // A separate named connection makes the service a different peer on the bus from the
        // notifier's session connection.
        serviceBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("notifications")));
        ASSERT_TRUE(serviceBus_->registerVirtualObject(
            QStringLiteral("/org/freedesktop/Notifications"), &service_));
        ASSERT_TRUE(serviceBus_->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    FakeNotifications service_;
    std::unique_ptr<QDBusConnection> serviceBus_;
    std::unique_ptr<PieceNotifications> notifications_;
};

TEST_F(Notifications, EachNewPieceReplacesTheLastNotificationWhenSwitchedOn) {
    offerService();
    // Off by default: nothing is shown.
    jukebox().play();
    settle();
    // A short wait that is expected to run out, proving nothing was sent while notifications are
    // off.
    EXPECT_FALSE(waitFor([this] { return !service_.shown.isEmpty(); }, 300));
    jukebox().stop();

    program().obMain().NotifyItem->trigger();
    ASSERT_TRUE(jukebox().notifications());
    jukebox().step(); // a new piece
    const QString place = jukebox().placeText();
    jukebox().play();
    ASSERT_TRUE(waitFor([this] { return service_.shown.size() == 1; }));
    EXPECT_EQ(service_.shown[0].replaces, 0u);
    EXPECT_EQ(service_.shown[0].summary, jukebox().loadedPieceTitle());
    EXPECT_EQ(service_.shown[0].body, place);
    EXPECT_TRUE(place.endsWith(QStringLiteral("/3"))) << place.toStdString();
    // 42 is the fake's reply to the first new notification, which the notifier keeps as the id to
    // replace next.
    ASSERT_TRUE(waitFor([this] { return notifications_->lastId() == 42; }));
    // A pause and play again is the same piece; the next piece replaces the notification.
    jukebox().pause();
    jukebox().play();
    settle();
    jukebox().step();
    const QString next = jukebox().placeText();
    jukebox().play();
    ASSERT_TRUE(waitFor([this] { return service_.shown.size() == 2; }));
    // The second piece's Notify names 42, the id from the first reply.
    EXPECT_EQ(service_.shown[1].replaces, 42u);
    EXPECT_EQ(service_.shown[1].body, next);
    EXPECT_NE(next, place);
}

TEST_F(Notifications, WithoutAServiceNothingFails) {
    program().obMain().NotifyItem->trigger();
    jukebox().play();
    advance(2500); // the next piece plays
    settle();
    // No service answers, so no id ever comes back and lastId() stays 0.
    EXPECT_FALSE(waitFor([this] { return notifications_->lastId() != 0; }, 300));
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    // The failed call shows the user no message.
    EXPECT_TRUE(ui_.texts().isEmpty());
}

} // namespace
} // namespace orbelo::app::test
