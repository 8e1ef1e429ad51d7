// The volume and level matching through the jukebox and its windows: the gain the synthesizer
// is given, the settings file, the volume window, and the measurements of real pieces
// rendered offline by the real synthesizer.

#include "AppFixture.h"

#include "jukebox/LevelMatch.h"
#include "jukebox/Settings.h"
#include "windows/OBMain.h"
#include "windows/VolumeWindow.h"

#include "orbelo/outputs/Loudness.h"
#include "orbelo/outputs/Render.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/smf/Writer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace orbelo::app::test {
namespace {

// Organ chords held 4 s at channel volume `volume`: 64 is 12 dB below 127.
QByteArray organ(std::uint8_t volume) {
    smf::TrackWriter t;
    t.event(0, {0xB0, 7, volume});
    t.event(0, {0xC0, 19});
    for (std::uint8_t key : {60, 64, 67})
        t.event(0, {0x90, key, 100});
    for (std::uint8_t key : {60, 64, 67})
        t.event(384 * 2, {0x80, key, 64});
    const smf::Bytes file = smf::file(0, 96, {t.body()});
    return QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
}

class SoundLevel : public AppFixture {
protected:
    // Loudness of the loaded piece as the synthesizer now plays it, from its measurement.
    double playedLufs(const QString& piece) {
        const std::optional<PieceLevel> level = jukebox().levels().known(piece);
        if (!level)
            return NAN;
        return level->lufs + out::gainToDb(jukebox().synthGain() / LevelMatch::kMeasureGain);
    }
    bool measured() {
        return QTest::qWaitFor([&] { return jukebox().levels().pending() == 0; }, 120000);
    }
    QStringList keptFiles() { return QDir(path(QStringLiteral("cache"))).entryList(QDir::Files); }
};

TEST_F(SoundLevel, TheVolumeIsTheSynthesizersGainAndIsKept) {
    start();
    Jukebox& j = jukebox();
    // Unset: the synthesizer's default gain, and the ports at their own volume.
    EXPECT_NEAR(Jukebox::GainOfVolume(j.volume()), out::defaultGain(), 1e-9);
    ASSERT_FALSE(synthGains_.empty());
    EXPECT_NEAR(synthGains_.back(), out::defaultGain(), 1e-9);
    EXPECT_DOUBLE_EQ(portVolumes_.back(), 1.0);

    QSignalSpy changed(&j, &Jukebox::volumeChanged);
    j.setVolume(0.2);
    EXPECT_DOUBLE_EQ(j.volume(), 0.2);
    EXPECT_NEAR(synthGains_.back(), out::kMaxGain * 0.008, 1e-9);
    // The port's channel volume is the square root of the gain's share of the default.
    EXPECT_NEAR(portVolumes_.back(), std::sqrt(out::kMaxGain * 0.008 / out::defaultGain()), 1e-9);
    EXPECT_EQ(changed.size(), 1);
    j.setVolume(0.2);
    EXPECT_EQ(changed.size(), 1);

    struct Case {
        double set, volume, gain;
    };
    for (const Case& c :
         {Case{1.0, 1.0, out::kMaxGain}, Case{0.0, 0.0, 0.0}, Case{7.0, 1.0, out::kMaxGain},
          Case{-3.0, 0.0, 0.0}, Case{NAN, 0.0, 0.0}, Case{INFINITY, 0.0, 0.0}}) {
        SCOPED_TRACE(c.set);
        j.setVolume(c.set);
        EXPECT_DOUBLE_EQ(j.volume(), c.volume);
        EXPECT_NEAR(synthGains_.back(), c.gain, 1e-9);
    }
    EXPECT_DOUBLE_EQ(portVolumes_.back(), 0.0);

    // Kept once the moves rest, and the next start begins there.
    j.setVolume(0.6);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Settings(path(QStringLiteral("config"))).readConf().volume == 0.6; }, 3000));
    // One more move and the end at once: the end writes it.
    j.setVolume(0.3);
    j.ProgramEnd();
    EXPECT_DOUBLE_EQ(Settings(path(QStringLiteral("config"))).readConf().volume, 0.3);
    program_.reset();
    synthGains_.clear();
    start();
    EXPECT_DOUBLE_EQ(jukebox().volume(), 0.3);
    ASSERT_FALSE(synthGains_.empty());
    EXPECT_NEAR(synthGains_.back(), Jukebox::GainOfVolume(0.3), 1e-9);
}

// ﾎﾞﾘｭｰﾑ without any mixer program opens the program's own slider, which follows the volume
// and sets it by the keys.
TEST_F(SoundLevel, WithoutAMixerTheVolumeWindowOpens) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(this->path(QStringLiteral("no-programs"))));
    start();
    program().obMain().Volume->trigger();
    qputenv("PATH", path);
    EXPECT_TRUE(ui_.messages.isEmpty());
    VolumeWindow& v = program().volumeWindow();
    ASSERT_TRUE(v.isVisible());
    EXPECT_FALSE(v.Slider->accessibleName().isEmpty());
    EXPECT_FALSE(v.Value->accessibleName().isEmpty());
    // Shown without changing it: 36.8 % reads 37, the volume stays.
    const double initial = jukebox().volume();
    EXPECT_EQ(v.Slider->value(), std::lround(initial * 100));
    EXPECT_DOUBLE_EQ(jukebox().volume(), initial);

    QTest::keyClick(v.Slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(jukebox().volume(), (std::lround(initial * 100) + 1) / 100.0);
    QTest::keyClick(v.Slider, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(jukebox().volume(), (std::lround(initial * 100) - 9) / 100.0);
    QTest::keyClick(v.Slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(jukebox().volume(), 1.0);
    EXPECT_EQ(v.Value->text(), QStringLiteral("100 %"));
    // Set elsewhere (the desktop's player controls): the slider follows.
    jukebox().setVolume(0.5);
    EXPECT_EQ(v.Slider->value(), 50);
    EXPECT_EQ(v.Value->text(), QStringLiteral("50 %"));
    QDir().mkpath(QStringLiteral(ORBELO_SCREENSHOTS));
    v.grab().save(QStringLiteral(ORBELO_SCREENSHOTS "/VolumeWindow.png"));
    QTest::keyClick(v.Slider, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

// Two pieces 12 dB apart play at the same loudness once measured; the measurements are kept
// and found again by the pieces' content; a broken kept file is measured again.
TEST_F(SoundLevel, LevelMatchingBringsPiecesToOneLoudness) {
    const QString loud = writeFile(QStringLiteral("loud.mid"), organ(127));
    const QString quiet = writeFile(QStringLiteral("quiet.mid"), organ(64));
    start(writeList(QStringLiteral("two.obx"), {{loud}, {quiet}}));
    Jukebox& j = jukebox();
    ASSERT_EQ(j.PlayIndex, 0);
    EXPECT_FALSE(j.matchLoudness());
    EXPECT_NEAR(j.synthGain(), out::defaultGain(), 1e-9);

    program().obMain().MatchLoudness->trigger();
    EXPECT_TRUE(j.matchLoudness());
    EXPECT_TRUE(program().obMain().MatchLoudness->isChecked());
    EXPECT_TRUE(Settings(path(QStringLiteral("config"))).readConf().matchLoudness);
    // Not measured yet: the default gain.
    EXPECT_NEAR(j.synthGain(), out::defaultGain(), 1e-9);
    ASSERT_TRUE(measured());
    settle();
    const std::optional<PieceLevel> a = j.levels().known(loud);
    const std::optional<PieceLevel> b = j.levels().known(quiet);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->lufs - b->lufs, 11.9, 0.5);
    EXPECT_EQ(keptFiles().size(), 2);

    // The loaded piece took its gain once measured (it was not playing); so does the next.
    EXPECT_NEAR(playedLufs(loud), LevelMatch::kTargetLufs, 0.05);
    const double loudGain = j.synthGain();
    j.step();
    ASSERT_EQ(j.PlayIndex, 1);
    EXPECT_NEAR(playedLufs(quiet), LevelMatch::kTargetLufs, 0.05);
    EXPECT_NEAR(out::gainToDb(j.synthGain() / loudGain), a->lufs - b->lufs, 0.01);
    // Raised, but never past the limiter's ceiling.
    EXPECT_LE(b->peak * j.synthGain() / LevelMatch::kMeasureGain, out::limiterCeiling() + 1e-6);
    // The volume moves the matched pieces together.
    j.setVolume(Jukebox::VolumeOfGain(out::defaultGain() / 2));
    EXPECT_NEAR(playedLufs(quiet), LevelMatch::kTargetLufs - 6.02, 0.05);
    j.setVolume(Jukebox::VolumeOfGain(out::defaultGain()));
    // Off: the volume's gain again.
    program().obMain().MatchLoudness->trigger();
    EXPECT_NEAR(j.synthGain(), out::defaultGain(), 1e-6);
    program().obMain().MatchLoudness->trigger();

    // The same content under another name is known without measuring.
    const QString copy = writeFile(QStringLiteral("copy.mid"), organ(64));
    EXPECT_TRUE(j.levels().known(copy));

    // Broken kept files are measured again, never trusted.
    const QStringList kept = keptFiles();
    const QList<QByteArray> junk{"", "not a number\n", QByteArray(4096, 'x'), "nan 0.5\n",
                                 "-20 -1\n"};
    for (const QByteArray& bytes : junk) {
        SCOPED_TRACE(bytes.left(20).toStdString());
        for (const QString& f : kept)
            writeFile(QStringLiteral("cache/") + f, bytes);
        program_.reset();
        synthGains_.clear();
        start(writeList(QStringLiteral("two.obx"), {{loud}, {quiet}}));
        ASSERT_TRUE(jukebox().matchLoudness());
        // Until the new measurement arrives (a queued signal): the default gain.
        EXPECT_NEAR(jukebox().synthGain(), out::defaultGain(), 1e-9);
        ASSERT_TRUE(measured());
        settle();
        EXPECT_TRUE(jukebox().levels().known(loud));
        EXPECT_NEAR(playedLufs(loud), LevelMatch::kTargetLufs, 0.05);
    }
}

// The gain of a measurement: the target at the default volume, no quiet piece raised past
// the limiter's ceiling, a silent piece left alone.
TEST(LevelMatchGain, TargetCeilingAndSilence) {
    const double g0 = 0.5;
    struct Case {
        PieceLevel level;
        double volumeGain;
        double gain;
    };
    const double m = LevelMatch::kMeasureGain;
    for (const Case& c : {
             Case{{-24, 0.1}, g0, m * out::dbToGain(6)},            // raised 6 dB
             Case{{-12, 0.9}, g0, m * out::dbToGain(-6)},           // lowered, whatever its peak
             Case{{-30, 0.5}, g0, m * out::limiterCeiling() / 0.5}, // the ceiling holds
             Case{{-19, 0.95}, g0, m},     // at the ceiling already: as it is
             Case{{-INFINITY, 0}, g0, g0}, // silent: the volume's gain
             Case{{-24, 0.1}, g0 / 2, m * out::dbToGain(6) / 2},
             Case{{-60, 0.001}, 2 * out::kMaxGain, out::kMaxGain},
         }) {
        SCOPED_TRACE(testing::Message() << c.level.lufs << " LUFS, peak " << c.level.peak);
        EXPECT_NEAR(LevelMatch::gainFor(c.level, c.volumeGain, g0), c.gain, 1e-9);
    }
}

} // namespace
} // namespace orbelo::app::test
