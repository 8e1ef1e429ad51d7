// The program on the real device list while a JACK MIDI port of a test client comes and goes
// (the JACK server and the PulseAudio null sink of scripts/services): the Device menu shows
// the port without a restart, also while it is open; a piece played through it stops when the
// port goes, the built-in synthesizer takes over with a message, and nothing of the piece
// sounds on it. Skipped without the services unless ORBELO_SERVICES=1.

#include "JackCapture.h"
#include "SinkRecorder.h"
#include "TestToolkit.h"

#include "startup/Program.h"
#include "toolkit/MenuArray.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include "orbelo/outputs/SystemDevices.h"
#include "orbelo/sequencer/Clock.h"
#include "orbelo/smf/Writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orbelo::app::test {
namespace {

using out::test::JackCapture;

// Runs the event loop until `done` or `ms` have passed (the ports and the piece live in real
// time).
template <typename F> bool runUntil(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// A piano chord held through a piece of `quarters` quarters at 120 bpm: a note left sounding
// anywhere would be heard.
QByteArray heldChord(int quarters) {
    smf::TrackWriter t;
    t.event(0, {0xC0, 0x00});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(0, {0x90, key, 0x64});
    for (std::uint8_t key : {0x3C, 0x40, 0x43})
        t.event(quarters * 96, {0x80, key, 0x40});
    const smf::Bytes file = smf::file(0, 96, {t.body(quarters * 96)});
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

bool noteOnHeard(const JackCapture& port) {
    const auto events = port.events();
    return std::any_of(events.begin(), events.end(), [](const JackCapture::Event& e) {
        return e.size == 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
    });
}

// The Device menu's item named `text` (-1: none), and whether it shows.
int itemOf(OBMain& w, const QString& text) {
    for (int k = 0; k < w.MidiDevice().count(); ++k) {
        if (w.MidiDevice().item(k)->text() == text)
            return k;
    }
    return -1;
}
bool shown(OBMain& w, const QString& text) {
    const int k = itemOf(w, text);
    return k >= 0 && w.MidiDevice().item(k)->isVisible();
}

TEST(PortWatchLive, AJackPortComesIsPlayedThroughAndGoesWhileTheMenuIsOpen) {
    const bool services = out::test::jackRuns() && pulseRuns();
    if (!services) {
        const char* need = std::getenv("ORBELO_SERVICES");
        if (need && std::strcmp(need, "1") == 0)
            FAIL() << "JACK or PulseAudio is not running (scripts/services start DIR)";
        GTEST_SKIP() << "JACK or PulseAudio is not running";
    }
    QTemporaryDir dir;
    const QString piece = dir.filePath(QStringLiteral("held.mid"));
    {
        QFile f(piece);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(heldChord(40)); // 20 s
    }
    out::DeviceOptions options;
    options.alsaPorts = false;
    options.synth.drivers = {"pulseaudio"};
    std::unique_ptr<out::SystemDevices> devices = out::SystemDevices::create(options);
    seq::MonotonicClock clock;
    TestToolkit ui;
    ProgramEnvironment env;
    env.toolkit = &ui;
    env.devices = devices.get();
    env.clock = &clock;
    env.configFolder = dir.filePath(QStringLiteral("config"));
    env.endProcess = [] {};
    auto program = std::make_unique<Program>(env);
    program->StartUp({}, false);
    OBMain& w = program->obMain();
    Jukebox& jukebox = program->jukebox();
    ASSERT_EQ(jukebox.Stak().AddFile(piece, 0, 0, 0), 0);
    ASSERT_EQ(jukebox.Stak().ResetPlayMode(), 0);
    ui.fileAnswers.push_back(Chosen(dir.filePath(QStringLiteral("ports.obx"))));
    w.FileSave_Click();
    QString list = dir.filePath(QStringLiteral("ports.obx"));
    w.FileLoadFunc(list);
    ASSERT_EQ(jukebox.transport(), Transport::Loaded);

    // A port comes while the menu is open: it shows up in it.
    w.show();
    w.Device->popup(w.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(runUntil([&] { return w.Device->isVisible(); }, 2000));
    auto port = std::make_unique<JackCapture>("orbelo-test-hotplug");
    ASSERT_TRUE(port->ok());
    const QString name = QString::fromStdString(port->portName());
    ASSERT_TRUE(runUntil([&] { return shown(w, name); }, 5000)) << "the menu never showed the port";
    EXPECT_TRUE(w.Device->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty());
    QDir().mkpath(QStringLiteral(ORBELO_SCREENSHOTS));
    w.Device->grab().save(QStringLiteral(ORBELO_SCREENSHOTS "/port-watch-menu.png"));

    // Played through it.
    const int k = itemOf(w, name);
    w.MidiDevice().item(k)->trigger();
    ASSERT_EQ(jukebox.MidiPort, k - 1);
    w.Device->hide();
    SinkRecorder rec(dir.filePath(QStringLiteral("out.raw")).toStdString());
    ASSERT_TRUE(rec.started());
    ASSERT_TRUE(runUntil([&] { return rec.bytes() > 4800; }, 10000)) << "parec records nothing";
    w.MMControl1->click(TransportBar::Play);
    ASSERT_EQ(jukebox.transport(), Transport::Playing);
    ASSERT_TRUE(runUntil([&] { return noteOnHeard(*port); }, 5000));

    // The port goes while the menu is open and the chord sounds on it.
    w.Device->popup(w.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(runUntil([&] { return w.Device->isVisible(); }, 2000));
    port.reset();
    ASSERT_TRUE(runUntil([&] { return !ui.messages.isEmpty(); }, 5000)) << "no message";
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("MIDI ポート %1 がなくなったため、内蔵シンセサイザーに"
                                         "切り替えました")
                              .arg(name)});
    EXPECT_EQ(jukebox.transport(), Transport::Loaded);
    EXPECT_EQ(jukebox.MidiPort, 0);
    EXPECT_FALSE(shown(w, name));
    EXPECT_TRUE(w.MidiDevice().item(1)->isChecked()); // the synthesizer
    EXPECT_FALSE(w.MidiDevice().item(k)->isChecked());
    EXPECT_TRUE(w.Device->isVisible());
    w.Device->grab().save(QStringLiteral(ORBELO_SCREENSHOTS "/port-watch-menu-gone.png"));

    // Nothing of the piece sounds on the synthesizer: the chord was never handed to it.
    const qint64 switched = rec.bytes();
    runUntil([] { return false; }, 1000);
    const qint64 quietEnd = rec.bytes();
    ASSERT_GT(quietEnd - switched, 48000 * 2); // half a second recorded at least
    EXPECT_LT(rec.peak(switched, quietEnd), 100) << "sound on the synthesizer after the switch";

    // Play goes on the synthesizer, from the start of the piece.
    w.Device->hide();
    w.MMControl1->click(TransportBar::Play);
    ASSERT_EQ(jukebox.transport(), Transport::Playing);
    const qint64 playFrom = rec.bytes();
    runUntil([] { return false; }, 1500);
    w.MMControl1->click(TransportBar::Stop);
    const qint64 playEnd = rec.bytes();
    rec.end();
    EXPECT_GT(rec.peak(playFrom, playEnd), 1000) << "the synthesizer does not play";
    EXPECT_EQ(ui.messages.size(), 1);
    program.reset();
}

} // namespace
} // namespace orbelo::app::test
