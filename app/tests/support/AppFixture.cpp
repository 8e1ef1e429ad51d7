/*
 * Provides the test harness for whole-program tests: a Program built in a temporary folder around
 * a test clock, capture devices and a test toolkit, plus helpers to write MIDI and playlist files
 * and to move time on. SetUp checks the folder and makes the devices on the shared clock. start()
 * puts them into a ProgramEnvironment with callbacks that record synth gain, port volume, sound
 * font and process ends, and TearDown destroys the program. advance() uses program_, so it needs
 * start() first. Playlists are written and read through the TUNESTAK control, the same format the
 * program reads.
 */
#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "jukebox/Mci.h"
#include "windows/OBMain.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Factory.h"
#include "orbelo/smf/Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace orbelo::app::test {

// With no tempo event a MIDI file plays at 120 bpm, so 96 ticks are 500 ms. For 1200 ms: 2
// quarters, and the last holds 700 ms, i.e. 700*96/500 = 134 ticks, so notes end near 1198 ms.
// Under 500 ms a single note carries the whole length.
QByteArray MidiOfLength(int ms) {
    // 96 ticks a quarter at 120 bpm: 500 ms a quarter.
    smf::TrackWriter track;
    const int quarters = std::max(1, ms / 500);
    const int lastTicks = ms - (quarters - 1) * 500;
    for (int q = 0; q < quarters; ++q) {
        const int len = q + 1 < quarters ? 96 : lastTicks * 96 / 500;
        const auto key = static_cast<std::uint8_t>(60 + q % 12);
        track.event(q * 96, {0x90, key, 0x60});
        // max(1, len) keeps each note-off at least one tick after its note-on, even for very short
        // lengths or 0 ms.
        track.event(q * 96 + std::max(1, len), {0x80, key, 0x40});
    }
    const smf::Bytes file = smf::file(0, 96, {track.body()});
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

void AppFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    devices_ = std::make_unique<CaptureDevices>(clock_, 2);
}

void AppFixture::TearDown() {
    // Resetting here destroys the Program before the clock, devices and toolkit it was given
    // pointers to.
    program_.reset();
}

void AppFixture::start(const QString& commandLine) {
    ProgramEnvironment env;
    env.toolkit = &ui_;
    env.devices = devices_.get();
    env.clock = &clock_;
    env.frontOptions.player = seq::PlayerOptions{false, 0};
    // Every folder lies in the temporary folder, and settings are read from the config folder at
    // this point, so a test writes its conf file before calling start().
    env.configFolder = path(QStringLiteral("config"));
    env.stateFolder = path(QStringLiteral("state"));
    env.dataFolder = path(QStringLiteral("data"));
    env.demoList = path(QStringLiteral("installed/demo.obx"));
    // orbelo32.conf as the program reads it at start.
    env.settings = Settings(env.configFolder).readConf();
    env.cacheFolder = path(QStringLiteral("cache"));
    env.setSynthGain = [this](double gain) { synthGains_.push_back(gain); };
    env.setPortVolume = [this](double factor) { portVolumes_.push_back(factor); };
    env.setSoundFont = [this](const QString& path) { soundFonts_.push_back(path); };
    env.helpFolder = QStringLiteral(ORBELO_HELP_DIR);
    env.endProcess = [this] { ++ends_; };
    program_ = std::make_unique<Program>(env);
    // The command log and search limits are set before StartUp so they apply to the first commands
    // and the first search.
    program_->jukebox().setCommandLog(&commands_);
    program_->jukebox().movedFiles().setLimits(searchLimits_);
    program_->StartUp(commandLine, false);
    // The search for moved files ends at once, as it does on a small disk (its outcome only is
    // delivered: a question it leads to comes with the next settle()).
    if (waitForSearches_) {
        MovedFiles& moved = program_->jukebox().movedFiles();
        moved.waitForSearch();
        // Only queued calls posted to the moved-files object are delivered here, which hands over
        // the search outcome and nothing else.
        QCoreApplication::sendPostedEvents(&moved, QEvent::MetaCall);
    }
}

QString AppFixture::path(const QString& name) const {
    return dir_.filePath(name);
}

QString AppFixture::writeFile(const QString& name, const QByteArray& bytes) {
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A failed open is recorded as a test failure, but the path is still returned.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return p;
}

QString AppFixture::writeMidi(const QString& name, int ms) {
    return writeFile(name, MidiOfLength(ms));
}

QString AppFixture::writeList(const QString& name, const std::vector<Entry>& entries, qint16 mode) {
    orbelo::component::ControlFactory factory;
    QString error;
    std::unique_ptr<orbelo::component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
    EXPECT_TRUE(control) << error.toStdString();
    if (!control)
        return {};
    TunestakCalls stak(control.get());
    for (const Entry& e : entries) {
        EXPECT_EQ(stak.AddFile(e.file, 0, e.priority, e.group), 0);
        // The new entry is the last one, so its index is the size minus one; a title is set only
        // when one is given.
        const qint16 i = static_cast<qint16>(stak.GetSize() - 1);
        if (!e.title.isEmpty()) {
            EXPECT_EQ(stak.SetTitle(i, e.title), 0);
        }
    }
    EXPECT_EQ(stak.SetPlayMode(mode, 0, 0), 0);
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    EXPECT_EQ(stak.Write(p), 0);
    return p;
}

QStringList AppFixture::readList(const QString& p) {
    orbelo::component::ControlFactory factory;
    QString error;
    std::unique_ptr<orbelo::component::Control> control(
        factory.createControl(QStringLiteral("TUNESTAK.TunestakCtrl.1"), nullptr, &error));
    EXPECT_TRUE(control) << error.toStdString();
    if (!control)
        return {};
    TunestakCalls stak(control.get());
    // A failed read gives an empty list, the same as an empty playlist.
    if (stak.Read(p) != 0)
        return {};
    QStringList out;
    for (qint16 i = 0; i < stak.GetSize(); ++i) {
        // GetInfo and GetFile load the entry whose title and base name FileTitle and FileBase then
        // return, so each must come first.
        stak.GetInfo(i);
        const QString title = stak.FileTitle();
        stak.GetFile(i);
        out.append(stak.FileBase() + u'|' + title);
    }
    return out;
}

void AppFixture::advance(int ms) {
    // In steps of at most the timer's interval, so every tick sees the time move on.
    int left = ms;
    while (left > 0) {
        // For 1200 ms the steps are 500, 500 and 200; each step moves the player, settles events,
        // then runs the timer handler directly if the timer is active.
        const int step = std::min(left, 500);
        clock_.advance(step * seq::kNanosPerMs);
        program_->jukebox().front().advanceTo(clock_.now());
        settle();
        if (program_->obMain().Timer1->isActive())
            program_->obMain().Timer1_Timer();
        left -= step;
    }
}

void AppFixture::settle() {
    if (Jukebox* j = searchingJukebox(); j && waitForSearches_)
        j->movedFiles().waitForSearch();
    // Three rounds let events posted while earlier ones are handled also be delivered, up to three
    // levels deep.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace orbelo::app::test
