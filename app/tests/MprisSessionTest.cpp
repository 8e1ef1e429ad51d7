// The built program on a private session bus (the test runs under dbus-run-session), driven
// as a desktop's player widget drives it: through the MPRIS interfaces only. The program plays
// into the PulseAudio null sink of scripts/services, which is recorded from its monitor.
// Skipped without PulseAudio unless ORBELO_SERVICES=1.
//
// Every call and its answer is written to the test's output, as a transcript of the session.

#include "SinkRecorder.h"

#include "orbelo/playtable/PlayTable.h"
#include "orbelo/smf/Writer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

using orbelo::app::test::pulseRuns;
using orbelo::app::test::SinkRecorder;

namespace {

// Well-known bus name of the player; a second instance started with --new-instance registers this
// name followed by ".instance" and its process id, and playerNames counts both forms.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.orbelo32");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Runs the event loop until `done` or `ms` of real time have passed: the program is another
// process playing in real time, so its answers are waited for, within a bound.
template <typename F> bool waitFor(F done, int ms) {
    // Real time, not loop turns, bounds the wait, because each turn may sit in exec for a full 20
    // ms or longer while D-Bus traffic is handled.
    QElapsedTimer t;
    t.start();
    // done is checked once more after the loop, so a condition that turns true exactly at the
    // deadline still counts as met.
    while (!done() && t.elapsed() < ms) {
        // A fresh loop each turn, quit by a 20 ms timer, lets queued D-Bus signals reach the
        // Announcements slots between checks of done.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A Standard MIDI file: a piano chord held `quarters` quarters at 120 bpm.
QByteArray chord(int quarters, int root) {
    orbelo::smf::TrackWriter t;
    // MIDI status bytes: a program change on channel 0 to program 0, then note-ons for a major
    // triad (root, root + 4 and root + 7 semitones) all at delta 0.
    t.event(0, {0xC0, 0x00});
    for (int n : {root, root + 4, root + 7})
        t.event(0, {0x90, static_cast<std::uint8_t>(n), 0x64});
    // The first note-off carries the whole delta of quarters * 96 ticks and the other two follow
    // at delta 0, so all three notes end together; chord(24, ...) gives 24 quarters at 120 bpm,
    // which is 12 s.
    for (int n : {root, root + 4, root + 7})
        t.event(quarters * 96, {0x80, static_cast<std::uint8_t>(n), 0x40});
    const orbelo::smf::Bytes file = orbelo::smf::file(0, 96, {t.body()});
    // Copies the writer's byte container into a QByteArray so the lambda write can put it in a
    // file.
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

// Declared first because show(QVariantMap) calls it for each value, and it in turn calls the map
// overload, so nested maps print recursively.
QString show(const QVariant& v);

// Prints a map as {key: value, ...} in the map's key order, which gives a stable transcript line
// for Metadata and PropertiesChanged.
QString show(const QVariantMap& m) {
    QStringList parts;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + show(it.value());
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

QString show(const QVariant& v) {
    // A Get reply wraps its value in a QDBusVariant; it is unwrapped and printed by its inner
    // type.
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        return show(v.value<QDBusVariant>().variant());
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return QStringLiteral("objpath ") + v.value<QDBusObjectPath>().path();
    // A dictionary such as Metadata arrives unparsed as a QDBusArgument; it is read into a
    // QVariantMap here so the transcript shows its entries and not an opaque value.
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QVariantMap m;
        v.value<QDBusArgument>() >> m;
        return show(m);
    }
    if (v.metaType() == QMetaType::fromType<QVariantMap>())
        return show(v.toMap());
    if (v.metaType() == QMetaType::fromType<QStringList>())
        return QStringLiteral("[") + v.toStringList().join(QStringLiteral(", ")) +
               QStringLiteral("]");
    // Strings are quoted so an empty title shows as "" rather than as nothing.
    if (v.metaType() == QMetaType::fromType<QString>())
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    return v.toString();
}

// Same unpacking as in show: Metadata read through Get, or found inside a PropertiesChanged map,
// comes as a QDBusArgument, and toMap on that would yield an empty map.
QVariantMap toMap(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QVariantMap m;
        v.value<QDBusArgument>() >> m;
        return m;
    }
    return v.toMap();
}

// Client side of one bus name: reads properties through org.freedesktop.DBus.Properties.Get and
// sends method calls, each a blocking call on the session bus that is written to the transcript.
class Session {
public:
    explicit Session(QString service) : service_(std::move(service)) {}

    // On an error reply there is no first argument, so the value comes back invalid; the caller
    // then sees an empty string, false or 0, and the log line shows the error name instead.
    QVariant get(const QString& interface, const QString& property) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(service_, kPath, kProperties, QStringLiteral("Get"));
        m << interface << property;
        const QDBusMessage r = bus().call(m);
        const QVariant v = r.arguments().value(0).value<QDBusVariant>().variant();
        if (log_)
            std::cout << "  Get " << property.toStdString() << " -> "
                      << (r.type() == QDBusMessage::ErrorMessage ? r.errorName().toStdString()
                                                                 : show(v).toStdString())
                      << std::endl;
        return v;
    }
    // The status, metadata, title and position helpers each make a fresh Get, so polling them
    // inside waitFor always reads the program's current state.
    QString status() { return get(kPlayer, QStringLiteral("PlaybackStatus")).toString(); }
    QVariantMap metadata() { return toMap(get(kPlayer, QStringLiteral("Metadata"))); }
    QString title() { return metadata().value(QStringLiteral("xesam:title")).toString(); }
    qlonglong position() { return get(kPlayer, QStringLiteral("Position")).toLongLong(); }

    // Blocking call; because the reply has come back before this returns, the property reads that
    // follow a call already see its effect wherever the program applies it before replying.
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service_, kPath, interface, method);
        m.setArguments(args);
        const QDBusMessage r = bus().call(m);
        QStringList shown;
        for (const QVariant& a : args)
            shown << show(a);
        // Calls are always logged, even while quietGets is on, so the transcript keeps every
        // command sent to the program.
        std::cout << "MPRIS> " << method.toStdString() << "(" << shown.join(", ").toStdString()
                  << ") -> "
                  << (r.type() == QDBusMessage::ErrorMessage ? r.errorName().toStdString()
                                                             : std::string("()"))
                  << std::endl;
        return r;
    }

    // Turned on around polling loops so that hundreds of repeated Gets don't flood the transcript;
    // calls stay logged.
    void quietGets(bool quiet) { log_ = !quiet; }
    static QDBusConnection bus() { return QDBusConnection::sessionBus(); }

private:
    QString service_;
    bool log_ = true;
};

// What the program announced (PropertiesChanged of the Player interface, Seeked).
class Announcements : public QObject {
    Q_OBJECT
public:
    // Every Player PropertiesChanged map received, in arrival order; the list is never cleared, so
    // checks look for an announcement at any time since connecting.
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

public slots:
    // The third argument, the invalidated property names, is ignored; changes announced on the
    // root interface are dropped by the check below.
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface != kPlayer)
            return;
        std::cout << "  signal PropertiesChanged " << show(changed).toStdString() << std::endl;
        changes.append(changed);
    }
    void seeked(qlonglong position) {
        std::cout << "  signal Seeked " << position << std::endl;
        seeks.append(position);
    }
};

// True if any announcement so far set property to value, compared with QVariant equality; for
// Volume the double 0.1 is compared exactly.
bool announced(const Announcements& a, const QString& property, const QVariant& value) {
    for (const QVariantMap& m : a.changes) {
        if (m.contains(property) && m.value(property) == value)
            return true;
    }
    return false;
}

TEST(MprisSession, ADesktopPlayerWidgetDrivesTheProgram) {
    // Without PulseAudio the test is skipped, unless ORBELO_SERVICES=1 demands the services, in
    // which case FAIL() ends the test before the skip is reached.
    if (!pulseRuns()) {
        const char* need = std::getenv("ORBELO_SERVICES");
        if (need && std::strcmp(need, "1") == 0)
            FAIL() << "PulseAudio is not running (scripts/services start DIR)";
        GTEST_SKIP() << "PulseAudio is not running";
    }
    ASSERT_TRUE(Session::bus().isConnected())
        << "no session bus: the test runs under dbus-run-session";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(home);
    QDir().mkpath(config);
    // Uses EXPECT and not ASSERT, so a file that fails to open is reported and the path is still
    // returned.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    // Two entries of 12 s each, with titles.
    const QString one = write(QStringLiteral("one.mid"), chord(24, 60));
    const QString two = write(QStringLiteral("two.mid"), chord(24, 65));
    const QString list = dir.filePath(QStringLiteral("list.obx"));
    {
        orbelo::playtable::PlayTable table;
        ASSERT_EQ(table.AddFile(one.toStdString(), 0, 0, 0), 0);
        ASSERT_EQ(table.AddFile(two.toStdString(), 0, 0, 0), 0);
        ASSERT_EQ(table.SetTitle(0, "One"), 0);
        ASSERT_EQ(table.SetTitle(1, "Two"), 0);
        ASSERT_EQ(table.SetPlayMode(1, 0, 0), 0);
        ASSERT_EQ(table.Write(list.toStdString()), 0);
    }

    // HOME and XDG_CONFIG_HOME point into the scratch folder, so the settings files checked at the
    // end are written there; the offscreen platform lets the GUI program run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // ORBELO32_PROGRAM names another copy of the program, such as an installed one.
    program.start(qEnvironmentVariable("ORBELO32_PROGRAM", QStringLiteral(ORBELO32_PROGRAM)),
                  {list});
    ASSERT_TRUE(program.waitForStarted(10000));
    // isServiceRegistered returns a reply whose value is false when the query itself fails, so a
    // failed query reads as "not yet" and the wait keeps polling.
    auto registered = [](const QString& name) {
        return Session::bus().interface()->isServiceRegistered(name).value();
    };
    ASSERT_TRUE(waitFor([&] { return registered(kService); }, 30000))
        << "the program never took " << kService.toStdString();
    std::cout << "bus name " << kService.toStdString() << " taken" << std::endl;

    Announcements heard;
    // Both subscriptions are made only after the program owns kService, because match rules name
    // that sender; the SLOT signatures have to match the slot declarations exactly or connect
    // returns false.
    ASSERT_TRUE(Session::bus().connect(kService, kPath, kProperties,
                                       QStringLiteral("PropertiesChanged"), &heard,
                                       SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    ASSERT_TRUE(Session::bus().connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &heard,
                                       SLOT(seeked(qlonglong))));

    Session s(kService);
    EXPECT_EQ(s.get(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Orbelo32"));
    EXPECT_EQ(s.get(kRoot, QStringLiteral("DesktopEntry")).toString(), QStringLiteral("orbelo32"));
    EXPECT_TRUE(s.get(kRoot, QStringLiteral("SupportedMimeTypes"))
                    .toStringList()
                    .contains(QStringLiteral("audio/midi")));
    EXPECT_EQ(s.status(), QStringLiteral("Stopped"));
    EXPECT_EQ(s.title(), QStringLiteral("One"));
    EXPECT_TRUE(s.get(kPlayer, QStringLiteral("CanGoNext")).toBool());

    // A second instance, asked for, takes a bus name of its own.
    {
        // The second instance runs with the same environment, so it shares the scratch settings,
        // but it is given no list.
        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(ORBELO32_PROGRAM), {QStringLiteral("--new-instance")});
        ASSERT_TRUE(second.waitForStarted(10000));
        // Its expected bus name is derived from the process id QProcess reports, for example
        // kService + ".instance4321" for process 4321.
        const QString own =
            kService + QStringLiteral(".instance") + QString::number(second.processId());
        EXPECT_TRUE(waitFor([&] { return registered(own); }, 30000)) << own.toStdString();
        std::cout << "second instance: bus name " << own.toStdString() << std::endl;
        Session(own).call(kRoot, QStringLiteral("Quit"));
        EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(second.exitCode(), 0);
        // A process still running after 30 s is killed so that it doesn't outlive the block.
        if (second.state() != QProcess::NotRunning)
            second.kill();
    }

    // Play: the status says so, and the null sink hears it.
    SinkRecorder rec(dir.filePath(QStringLiteral("sink.raw")).toStdString());
    // parec must be delivering data before Play; silentUpTo marks the recorded length up to then,
    // so the peak measured from it covers only what has been recorded since.
    ASSERT_TRUE(rec.started());
    ASSERT_TRUE(waitFor([&] { return rec.bytes() > 0; }, 10000)) << "parec records nothing";
    const qint64 silentUpTo = rec.bytes();
    s.call(kPlayer, QStringLiteral("Play"));
    s.quietGets(true);
    // The status is polled quietly until it reads Playing, then read once more with logging so the
    // transcript shows the state that was reached.
    ASSERT_TRUE(waitFor([&] { return s.status() == u"Playing"; }, 10000));
    s.quietGets(false);
    EXPECT_EQ(s.status(), QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor([&] { return rec.peak(silentUpTo) > 1000; }, 10000))
        << "no sound in the null sink; peak " << rec.peak(silentUpTo);
    std::cout << "  null sink peak since Play: " << rec.peak(silentUpTo) << std::endl;
    EXPECT_EQ(s.status(), QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor(
        [&] {
            return announced(heard, QStringLiteral("PlaybackStatus"), QStringLiteral("Playing"));
        },
        5000));

    // Volume: set, read back, announced, and the null sink's level falls with it (0.1 is the
    // synthesizer's gain 0.01 against its default 0.5: 34 dB down).
    const double volume = s.get(kPlayer, QStringLiteral("Volume")).toDouble();
    // The program's starting volume is expected between 0.3 and 0.4; loud is measured at that
    // volume.
    EXPECT_GT(volume, 0.3);
    EXPECT_LT(volume, 0.4);
    const qint64 loudFrom = rec.bytes();
    // A condition that is never true turns waitFor into a 700 ms sleep that still runs the event
    // loop, so signals keep arriving; loudFrom to loudTo is the window at the old volume.
    waitFor([] { return false; }, 700);
    const qint64 loudTo = rec.bytes();
    s.call(kProperties, QStringLiteral("Set"),
           {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.1))});
    EXPECT_DOUBLE_EQ(s.get(kPlayer, QStringLiteral("Volume")).toDouble(), 0.1);
    EXPECT_TRUE(waitFor([&] { return announced(heard, QStringLiteral("Volume"), 0.1); }, 5000));
    waitFor([] { return false; }, 300); // what the server had buffered at the old level
    // Both windows last about 700 ms; soft starts only after the 300 ms skip, so audio mixed at
    // the old volume doesn't count.
    const qint64 softFrom = rec.bytes();
    waitFor([] { return false; }, 700);
    const int loud = rec.peak(loudFrom, loudTo);
    const int soft = rec.peak(softFrom, rec.bytes());
    std::cout << "  null sink peak at volume " << volume << ": " << loud << ", at 0.1: " << soft
              << std::endl;
    EXPECT_GT(loud, 1000);
    // The peak must fall more than tenfold, which is more than 20 dB; for example loud 12000
    // passes with soft below 1200.
    EXPECT_LT(soft * 10, loud);

    // Next: the title changes.
    s.call(kPlayer, QStringLiteral("Next"));
    s.quietGets(true);
    EXPECT_TRUE(waitFor([&] { return s.title() == u"Two"; }, 10000));
    s.quietGets(false);
    // Metadata is read in one call so that title, url and trackid all come from the same answer.
    const QVariantMap now = s.metadata();
    EXPECT_EQ(now.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Two"));
    // The url is the file URL of two.mid as QUrl builds it from the local path, so both sides are
    // encoded the same way.
    EXPECT_EQ(now.value(QStringLiteral("xesam:url")).toString(),
              QUrl::fromLocalFile(two).toString());
    EXPECT_EQ(s.status(), QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor(
        [&] {
            for (const QVariantMap& m : heard.changes) {
                // In the signal map the Metadata value is itself a dictionary, which toMap unpacks
                // before its title is compared.
                if (toMap(m.value(QStringLiteral("Metadata")))
                        .value(QStringLiteral("xesam:title")) == QStringLiteral("Two"))
                    return true;
            }
            return false;
        },
        5000));

    // SetPosition: the position moves there and plays on from it.
    const QDBusObjectPath track =
        now.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    const qlonglong length = now.value(QStringLiteral("mpris:length")).toLongLong();
    // The second piece lasts 12 s, so a length above 9 s leaves room to seek to 8 s.
    ASSERT_GT(length, 9'000'000);
    const qlonglong before = s.position();
    // Next started the second piece only moments ago, so its position should still be below 3 s.
    EXPECT_LT(before, 3'000'000);
    s.call(kPlayer, QStringLiteral("SetPosition"),
           {QVariant::fromValue(track), QVariant::fromValue(qlonglong(8'000'000))});
    const qlonglong after = s.position();
    EXPECT_GE(after, 8'000'000);
    EXPECT_LT(after, length);
    // The Seeked announcement must carry exactly the requested 8000000 µs, not the position after
    // some playing.
    EXPECT_TRUE(waitFor([&] { return heard.seeks.contains(8'000'000); }, 5000));
    // Relative seek: from about 8 s plus the time played since, minus 5 s, lands at about 3 s or a
    // little later, and must be below 8 s.
    s.call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(-5'000'000))});
    const qlonglong back = s.position();
    EXPECT_GE(back, 3'000'000);
    EXPECT_LT(back, 8'000'000);

    // Rate, as a player widget sets it: the tempo slider's nearest step. (A change of the
    // play modes would rebuild the play order, as the menu items do; the mapping of those is
    // tested in app_mpris.)
    s.call(kProperties, QStringLiteral("Set"),
           {kPlayer, QStringLiteral("Rate"), QVariant::fromValue(QDBusVariant(1.5))});
    // 1.5 must read back exactly, so it has to be a value the program keeps unchanged.
    EXPECT_DOUBLE_EQ(s.get(kPlayer, QStringLiteral("Rate")).toDouble(), 1.5);
    EXPECT_TRUE(waitFor([&] { return announced(heard, QStringLiteral("Rate"), 1.5); }, 5000));

    // Quit: the program's own shutdown.
    s.call(kRoot, QStringLiteral("Quit"));
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // If Quit didn't end the program within 30 s it is killed, so the settings checks below read
    // whatever was written by then.
    if (program.state() != QProcess::NotRunning)
        program.kill();
    std::cout << "program ended, exit code " << program.exitCode() << std::endl;

    // The list went back to its file with the play position on the second entry, and the
    // settings file names it.
    orbelo::playtable::PlayTable saved;
    ASSERT_EQ(saved.Read(list.toStdString()), 0);
    // The saved play position is 1, the 0-based index of the second entry, which Next made
    // current.
    EXPECT_EQ(saved.playState().position, 1);
    QFile envFile(config + QStringLiteral("/orbelo32/ORBELO.ENV"));
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly)) << envFile.fileName().toStdString();
    // The settings file under XDG_CONFIG_HOME is required to contain the list's full path.
    EXPECT_TRUE(envFile.readAll().contains(list.toUtf8()));
    // The volume is remembered.
    QFile conf(config + QStringLiteral("/orbelo32/orbelo32.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    // The newlines on both sides make this match only a whole line volume=0.1, so a line such as
    // volume=0.15 would not pass.
    EXPECT_TRUE(conf.readAll().contains("\nvolume=0.1\n"));
}

// ---- the built program, one session per case ------------------------------------------------

bool registered(const QString& name) {
    // Same check as the lambda in the first test, for use by the fixture and the tests that follow
    // it.
    return Session::bus().interface()->isServiceRegistered(name).value();
}

// The bus names of the player (one per running program).
QStringList playerNames() {
    QStringList names;
    for (const QString& n : Session::bus().interface()->registeredServiceNames().value()) {
        // Matches kService itself and any name extending it after a dot, such as the .instance
        // names, so a second player under its own name would be counted.
        if (n == kService || n.startsWith(kService + u'.'))
            names << n;
    }
    return names;
}

// A scratch home with two titled pieces of 12 s in list.obx and a third piece apart.
class ProgramOnTheBus : public ::testing::Test {
protected:
    // Each test gets its own scratch folder with one.mid, two.mid and three.mid; the list holds
    // only the first two, titled One and Two, and three.mid stays outside it.
    void SetUp() override {
        // A skip or fail in SetUp keeps the test body from running; TearDown still runs and finds
        // no programs.
        if (!pulseRuns()) {
            const char* need = std::getenv("ORBELO_SERVICES");
            if (need && std::strcmp(need, "1") == 0)
                FAIL() << "PulseAudio is not running (scripts/services start DIR)";
            GTEST_SKIP() << "PulseAudio is not running";
        }
        ASSERT_TRUE(Session::bus().isConnected())
            << "no session bus: the test runs under dbus-run-session";
        ASSERT_TRUE(dir_.isValid());
        QDir().mkpath(dir_.filePath(QStringLiteral("home")));
        QDir().mkpath(dir_.filePath(QStringLiteral("config")));
        one_ = write(QStringLiteral("one.mid"), chord(24, 60));
        two_ = write(QStringLiteral("two.mid"), chord(24, 65));
        three_ = write(QStringLiteral("three.mid"), chord(24, 67));
        list_ = dir_.filePath(QStringLiteral("list.obx"));
        orbelo::playtable::PlayTable table;
        ASSERT_EQ(table.AddFile(one_.toStdString(), 0, 0, 0), 0);
        ASSERT_EQ(table.AddFile(two_.toStdString(), 0, 0, 0), 0);
        ASSERT_EQ(table.SetTitle(0, "One"), 0);
        ASSERT_EQ(table.SetTitle(1, "Two"), 0);
        ASSERT_EQ(table.SetPlayMode(1, 0, 0), 0);
        ASSERT_EQ(table.Write(list_.toStdString()), 0);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    void TearDown() override {
        // Any program a test left running is killed and reaped, so it can't keep kService
        // registered into the next test.
        for (auto& p : programs_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir_.filePath(name);
    }

    // Starts the program with `args` in the scratch folder.
    QProcess& start(const QStringList& args) {
        programs_.push_back(std::make_unique<QProcess>());
        QProcess& p = *programs_.back();
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Like the first test, ORBELO32_PROGRAM in the environment overrides the built program's
        // path.
        p.start(qEnvironmentVariable("ORBELO32_PROGRAM", QStringLiteral(ORBELO32_PROGRAM)), args);
        EXPECT_TRUE(p.waitForStarted(10000));
        return p;
    }
    // Starts the program and waits for its player on the bus.
    QProcess& startPlayer(const QStringList& args) {
        QProcess& p = start(args);
        // Waits only for the name to exist; it doesn't check which process owns it.
        EXPECT_TRUE(waitFor([] { return registered(kService); }, 30000))
            << "the program never took " << kService.toStdString();
        return p;
    }

    QTemporaryDir dir_;
    QString one_, two_, three_, list_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> programs_;
};

// ---- calls sent without waiting for a reply ------------------------------------------------

// How `dbus-send` sends a player call without --print-reply: as a method call that expects no
// reply (--type=method_call), or, by its default, as a signal addressed to the player.
enum class Sent { CallWithoutReply, AddressedSignal };

// Parameterised by Sent: the same sequence of player commands runs once for each way dbus-send can
// send them.
class CallsWithoutReply : public ProgramOnTheBus, public ::testing::WithParamInterface<Sent> {
protected:
    // dbus-send as key bindings and scripts run it; `args` in its notation (int64:5).
    void send(const QString& interface, const QString& method, const QStringList& args = {}) {
        // --dest addresses the player's bus name in both modes; without --type=method_call
        // dbus-send sends a signal, so the only difference is that option, inserted right after
        // --session.
        QStringList line{QStringLiteral("--session"), QStringLiteral("--dest=") + kService, kPath,
                         interface + u'.' + method};
        if (GetParam() == Sent::CallWithoutReply)
            line.insert(1, QStringLiteral("--type=method_call"));
        line += args;
        std::cout << "dbus-send " << line.join(u' ').toStdString() << std::endl;
        // QProcess::execute returns dbus-send's exit code, or a negative value if it couldn't be
        // started or crashed, so the check fails if dbus-send doesn't exit with 0.
        EXPECT_EQ(QProcess::execute(QStringLiteral("dbus-send"), line), 0);
    }
};

TEST_P(CallsWithoutReply, ActAsCallsWithAReply) {
    QProcess& program = startPlayer({list_});
    Session s(kService);
    // Gets are quiet throughout, so the transcript shows the dbus-send lines and their effects.
    s.quietGets(true);
    auto statusBecomes = [&](const char* status) {
        return waitFor([&] { return s.status() == QString::fromUtf8(status); }, 10000);
    };
    auto titleBecomes = [&](const char* title) {
        return waitFor([&] { return s.title() == QString::fromUtf8(title); }, 10000);
    };
    // Requires at least the target, since the piece plays on past it between the send and the next
    // Get.
    auto positionReaches = [&](qlonglong us) {
        return waitFor([&] { return s.position() >= us; }, 10000);
    };

    send(kPlayer, QStringLiteral("Play"));
    EXPECT_TRUE(statusBecomes("Playing"));
    // A signal every program hears is not meant for the player: a Stop broadcast does nothing
    // (a Pause after it pauses).
    EXPECT_EQ(QProcess::execute(QStringLiteral("dbus-send"), {QStringLiteral("--session"), kPath,
                                                              kPlayer + QStringLiteral(".Stop")}),
              0);
    send(kPlayer, QStringLiteral("Pause"));
    EXPECT_TRUE(statusBecomes("Paused"));
    send(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_TRUE(statusBecomes("Playing"));
    send(kPlayer, QStringLiteral("Seek"), {QStringLiteral("int64:4000000")});
    EXPECT_TRUE(positionReaches(4'000'000));
    // SetPosition needs the current track's id, taken as an object path and passed in dbus-send's
    // objpath: notation.
    const QString track =
        s.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    send(kPlayer, QStringLiteral("SetPosition"),
         {QStringLiteral("objpath:") + track, QStringLiteral("int64:9000000")});
    EXPECT_TRUE(positionReaches(9'000'000));
    send(kPlayer, QStringLiteral("Next"));
    EXPECT_TRUE(titleBecomes("Two"));
    send(kPlayer, QStringLiteral("Previous"));
    EXPECT_TRUE(titleBecomes("One"));
    send(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(statusBecomes("Stopped"));
    // A data file (a MIDI file would make an unnamed list, which Quit asks a name for).
    const QString other = dir_.filePath(QStringLiteral("other.obx"));
    {
        orbelo::playtable::PlayTable table;
        ASSERT_EQ(table.AddFile(three_.toStdString(), 0, 0, 0), 0);
        ASSERT_EQ(table.SetTitle(0, "Three"), 0);
        ASSERT_EQ(table.Write(other.toStdString()), 0);
    }
    send(kPlayer, QStringLiteral("OpenUri"),
         {QStringLiteral("string:") + QUrl::fromLocalFile(other).toString()});
    EXPECT_TRUE(titleBecomes("Three"));
    // Raise has no readable result, so a Get afterwards confirms the program still answers.
    send(kRoot, QStringLiteral("Raise"));
    EXPECT_EQ(s.get(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Orbelo32"));
    send(kRoot, QStringLiteral("Quit"));
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The name function gives the two cases readable test names, ending in /CallWithoutReply and
// /AddressedSignal.
INSTANTIATE_TEST_SUITE_P(DbusSend, CallsWithoutReply,
                         ::testing::Values(Sent::CallWithoutReply, Sent::AddressedSignal),
                         [](const auto& info) {
                             return std::string(info.param == Sent::CallWithoutReply
                                                    ? "CallWithoutReply"
                                                    : "AddressedSignal");
                         });

// ---- one jukebox per session ----------------------------------------------------------------

TEST_F(ProgramOnTheBus, ASecondStartHandsItsFilesToTheRunningOneAndEnds) {
    // The first program owns kService and plays list.obx before the second start.
    QProcess& first = startPlayer({list_});
    Session s(kService);
    EXPECT_EQ(s.title(), QStringLiteral("One"));

    // As a file manager starts it, with a name relative to its folder (the scratch folder).
    QProcess& second = start({QStringLiteral("three.mid")});
    // The second program must end on its own with exit code 0 once it has handed three.mid over.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    std::cout << "second start ended, exit code " << second.exitCode() << std::endl;
    // Exactly one player name remains, so the second start never registered a name of its own.
    EXPECT_EQ(playerNames(), QStringList{kService});
    // The running one plays a new list of the handed file.
    s.quietGets(true);
    // The handed file is played as a new list whose entry title is its file name, three.mid.
    EXPECT_TRUE(waitFor([&] { return s.title() == u"three.mid"; }, 10000));
    s.quietGets(false);
    // Its url is the absolute file URL, so the relative name was resolved against the second
    // program's working folder.
    EXPECT_EQ(s.metadata().value(QStringLiteral("xesam:url")).toString(),
              QUrl::fromLocalFile(three_).toString());
    EXPECT_EQ(s.status(), QStringLiteral("Playing"));

    // Without files: the running one only comes up.
    QProcess& third = start({});
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(playerNames(), QStringList{kService});
    // The start without files leaves the running list as it was.
    EXPECT_EQ(s.title(), QStringLiteral("three.mid"));

    // terminate asks the program to end rather than killing it, and exit code 0 is required from
    // that shutdown.
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramOnTheBus, StartsAtTheSameMomentLeaveOneJukebox) {
    // Three starts with no wait between them; exactly one may remain running, and TearDown kills
    // it at the end.
    constexpr int kStarts = 3;
    std::vector<QProcess*> started;
    for (int i = 0; i < kStarts; ++i)
        started.push_back(&start({list_}));
    auto ended = [&] {
        return std::count_if(started.begin(), started.end(),
                             [](QProcess* p) { return p->state() == QProcess::NotRunning; });
    };
    // Polls until kStarts - 1 = 2 have ended; if the wait runs out, the message shows how many had
    // ended.
    ASSERT_TRUE(waitFor([&] { return ended() == kStarts - 1; }, 60000)) << ended();
    for (QProcess* p : started) {
        if (p->state() == QProcess::NotRunning) {
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        }
    }
    EXPECT_EQ(playerNames(), QStringList{kService});
    // Checked again after the exit codes, so a remaining program that ended in the meantime fails
    // the test.
    EXPECT_EQ(ended(), kStarts - 1);
}

TEST_F(ProgramOnTheBus, WhileAQuestionIsOpenRequestsWaitOrAreRefused) {
    // A new list without a name, playing; opening another file asks for its name first.
    QProcess& program = startPlayer({one_});
    Session s(kService);
    s.quietGets(true);
    ASSERT_TRUE(waitFor([&] { return s.status() == u"Playing"; }, 10000));
    const QVariantList another{QUrl::fromLocalFile(two_).toString()};
    // The OpenUri that opens the question still gets an ordinary reply.
    EXPECT_EQ(s.call(kPlayer, QStringLiteral("OpenUri"), another).type(),
              QDBusMessage::ReplyMessage);
    // It stops the piece, then asks (the question stays open: nobody answers it).
    ASSERT_TRUE(waitFor([&] { return s.status() == u"Stopped"; }, 10000));

    // A second start: its file waits its turn, and it ends.
    QProcess& second = start({three_});
    // The second start must end with exit code 0 even while the question is open.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);

    // Floods 40 OpenUri calls while the question stays open; each call either gets a reply or is
    // refused with LimitsExceeded.
    constexpr int kCalls = 40;
    constexpr int kLimit = 8; // the requests that may wait
    int refused = 0;
    for (int i = 0; i < kCalls; ++i) {
        const QDBusMessage r = s.call(kPlayer, QStringLiteral("OpenUri"), another);
        if (r.type() == QDBusMessage::ErrorMessage) {
            EXPECT_EQ(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
            ++refused;
        }
    }
    // The second start's file already waits, so 7 more calls may wait and 40 - 7 = 33 are expected
    // to be refused.
    EXPECT_EQ(refused, kCalls - (kLimit - 1));
    // Still the list of one.mid, and the program answers.
    EXPECT_EQ(s.title(), QStringLiteral("one.mid"));
    EXPECT_EQ(s.get(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Orbelo32"));
    EXPECT_EQ(playerNames(), QStringList{kService});

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace

int main(int argc, char** argv) {
    // The application object is created before the tests run; the session bus connection and the
    // event loops in waitFor use it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "MprisSessionTest.moc"
