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
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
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
};

// Every file under `folder`, by its path inside it (as `find` lists them), hidden ones too.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The measurements in the cache file of `folder`: its lines after the first.
QStringList keptLines(const QString& folder) {
    QFile file(folder + QStringLiteral("/levels"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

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
    // One cache file holds them.
    const QString cache = path(QStringLiteral("cache"));
    EXPECT_EQ(filesUnder(cache), QStringList{QStringLiteral("levels")});
    EXPECT_EQ(keptLines(cache).size(), 2);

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

    // A broken cache file is left aside and the pieces measured again, never trusted; a
    // broken line costs only its own measurement.
    program_.reset();
    QFile file(cache + QStringLiteral("/levels"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    const QByteArray header = kept.left(kept.indexOf('\n') + 1);
    const QByteArray key = kept.mid(header.size(), 40);
    struct Case {
        QByteArray bytes;
        bool known; // the measurements are known at once
    };
    for (const Case& c : {
             Case{"", false},
             Case{"not a number\n", false},
             Case{QByteArray(4096, 'x'), false},
             Case{"-20 0.5\n", false}, // an older version's file, not a cache
             Case{header + key + " nan 0.5 1\n", false},
             Case{header + key + " -20 -1 1\n", false},
             Case{header + key + " -20 0.5\n", false},
             Case{header + key + " -20 0.5 1 2\n", false},
             Case{header + key.left(39) + "g -20 0.5 1\n", false},
             Case{kept + "garbage\n" + key + " 1e999 0.5 1\n\n", true},
         }) {
        SCOPED_TRACE(c.bytes.left(60).toStdString());
        writeFile(QStringLiteral("cache/levels"), c.bytes);
        synthGains_.clear();
        start(writeList(QStringLiteral("two.obx"), {{loud}, {quiet}}));
        ASSERT_TRUE(jukebox().matchLoudness());
        // Known at once, or the default gain until the new measurement arrives (a queued
        // signal).
        EXPECT_EQ(jukebox().levels().known(loud).has_value(), c.known);
        if (!c.known) {
            EXPECT_NEAR(jukebox().synthGain(), out::defaultGain(), 1e-9);
        }
        ASSERT_TRUE(measured());
        settle();
        EXPECT_TRUE(jukebox().levels().known(loud));
        EXPECT_NEAR(playedLufs(loud), LevelMatch::kTargetLufs, 0.05);
        program_.reset();
        EXPECT_EQ(filesUnder(cache), QStringList{QStringLiteral("levels")});
        EXPECT_EQ(keptLines(cache).size(), 2);
    }
}

// Another SoundFont sounds otherwise: its pieces are measured for it, the loaded one first,
// and the old measurements are kept for a change back. A file that only looks like a
// SoundFont cannot be loaded to measure with: nothing is kept for it.
TEST_F(SoundLevel, AnotherSoundFontIsMeasuredForItself) {
    const QString loud = writeFile(QStringLiteral("loud.mid"), organ(127));
    const QString quiet = writeFile(QStringLiteral("quiet.mid"), organ(64));
    start(writeList(QStringLiteral("two.obx"), {{loud}, {quiet}}));
    Jukebox& j = jukebox();
    program().obMain().MatchLoudness->trigger();
    ASSERT_TRUE(measured());
    settle();
    const std::optional<PieceLevel> before = j.levels().known(loud);
    ASSERT_TRUE(before);
    const double matched = j.synthGain();
    ASSERT_NEAR(playedLufs(loud), LevelMatch::kTargetLufs, 0.05);

    const QString font = QString::fromStdString(out::defaultSoundFont());
    const QString copy = path(QStringLiteral("copy.sf2"));
    ASSERT_TRUE(QFile::copy(font, copy));
    const QString unloadable =
        writeFile(QStringLiteral("unloadable.sf2"),
                  QByteArray("RIFF\x10\0\0\0sfbkLIST", 16) + QByteArray(64, '\0'));
    struct Case {
        QString font;
        bool measurable;
    };
    for (const Case& c : {Case{copy, true}, Case{unloadable, false}}) {
        SCOPED_TRACE(c.font.toStdString());
        j.levels().hold(true);
        ASSERT_TRUE(j.setSoundFont(c.font));
        EXPECT_FALSE(j.levels().known(loud));
        EXPECT_NEAR(j.synthGain(), out::defaultGain(), 1e-9);
        const QStringList queued = j.levels().queued();
        ASSERT_FALSE(queued.isEmpty());
        EXPECT_EQ(queued.first(), loud);
        EXPECT_TRUE(queued.contains(quiet));
        j.levels().hold(false);
        ASSERT_TRUE(measured());
        settle();
        const std::optional<PieceLevel> now = j.levels().known(loud);
        ASSERT_EQ(now.has_value(), c.measurable);
        if (now) {
            // The same sounds under another name: the same loudness, the same gain.
            EXPECT_NEAR(now->lufs, before->lufs, 0.05);
            EXPECT_NEAR(j.synthGain(), matched, matched * 0.01);
        } else {
            EXPECT_NEAR(j.synthGain(), out::defaultGain(), 1e-9);
        }
        // Back to the first SoundFont: its measurements were kept.
        ASSERT_TRUE(j.setSoundFont(font));
        ASSERT_TRUE(j.levels().known(loud));
        EXPECT_EQ(j.levels().known(loud)->lufs, before->lufs);
        EXPECT_NEAR(j.synthGain(), matched, 1e-9);
        ASSERT_TRUE(measured());
    }
    program_.reset();
    // Two pieces for each of the two SoundFonts that could be loaded.
    EXPECT_EQ(keptLines(path(QStringLiteral("cache"))).size(), 4);
}

// A list is queued for measuring once: the loaded piece first, then every entry once in
// the list's order. Saving the list, marking it changed or reading it again queues nothing
// new; an entry added is queued at the next piece.
TEST_F(SoundLevel, AListIsQueuedOnceInItsOrder) {
    const QByteArray piece = MidiOfLength(1000);
    std::vector<Entry> entries;
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        entries.push_back({writeFile(QStringLiteral("p%1.mid").arg(i), piece)});
        order << entries.back().file;
    }
    // Files that are gone, some entries twice.
    for (int i = 0; i < 3000; ++i) {
        entries.push_back({path(QStringLiteral("gone %1.mid").arg(i))});
        order << entries.back().file;
        if (i % 100 == 7)
            entries.push_back({order[i % 3 == 0 ? 1 : order.size() - 5]});
    }
    const QString list = writeList(QStringLiteral("many.obx"), entries);
    start(list);
    Jukebox& j = jukebox();
    ASSERT_EQ(j.PlayIndex, 0);
    LevelMatch& levels = j.levels();
    levels.hold(true);
    program().obMain().MatchLoudness->trigger();
    EXPECT_EQ(levels.queued(), order);
    levels.hold(false);
    ASSERT_TRUE(measured());

    // All measured (the copies known by their content). The list saved and read again (its
    // changed flag cleared), then the next piece (the flag set): only the loaded piece is
    // queued each time.
    j.FileSaveFunc(false);
    levels.hold(true);
    QString again = list;
    program().obMain().FileLoadFunc(again);
    ASSERT_EQ(j.DataChanged, 0);
    ASSERT_EQ(j.PlayIndex, 0);
    EXPECT_EQ(levels.queued(), QStringList{order[0]});
    levels.hold(false);
    ASSERT_TRUE(measured());
    levels.hold(true);
    j.step();
    ASSERT_EQ(j.DataChanged, 1);
    EXPECT_EQ(levels.queued(), QStringList{order[1]});
    j.step();
    EXPECT_EQ(levels.queued(), (QStringList{order[2], order[1]}));
    levels.hold(false);
    ASSERT_TRUE(measured());

    // An entry added at the end: it alone is queued at the next piece.
    const QString added = writeFile(QStringLiteral("added.mid"), MidiOfLength(900));
    levels.hold(true);
    ASSERT_EQ(j.addFilesAt({added}, j.EntryCount, {}), 1);
    j.step();
    EXPECT_EQ(levels.queued(), (QStringList{order[3], added}));
    levels.hold(false);
    ASSERT_TRUE(measured());
    EXPECT_TRUE(levels.known(added));
}

// The cache file holds at most its capacity, those used longest ago make room; older
// versions' files of one measurement each are taken into it and removed, nothing measured
// again.
TEST(LevelMatchCache, BoundedOneFileAndOldFilesTakenIn) {
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QStringList pieces;
    for (int ms : {400, 500, 600}) {
        pieces << dir.filePath(QStringLiteral("%1.mid").arg(ms));
        QFile f(pieces.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MidiOfLength(ms));
    }
    const auto drained = [](LevelMatch& m) {
        return QTest::qWaitFor([&] { return m.pending() == 0; }, 120000);
    };
    {
        LevelMatch m(cache, {}, QStringLiteral("gm"));
        m.setCapacity(2);
        m.measure(QStringList{pieces[0], pieces[1]});
        ASSERT_TRUE(drained(m));
        EXPECT_EQ(keptLines(cache).size(), 2);
        ASSERT_TRUE(m.known(pieces[0])); // used since the second was measured
        m.measure(pieces[2]);
        ASSERT_TRUE(drained(m));
        EXPECT_EQ(keptLines(cache).size(), 2);
        EXPECT_TRUE(m.known(pieces[0]));
        EXPECT_FALSE(m.known(pieces[1]));
        EXPECT_TRUE(m.known(pieces[2]));
    }
    EXPECT_EQ(filesUnder(cache), QStringList{QStringLiteral("levels")});
    {
        // Read back as kept; the default capacity.
        LevelMatch m(cache, {}, QStringLiteral("gm"));
        EXPECT_TRUE(m.known(pieces[0]));
        EXPECT_FALSE(m.known(pieces[1]));
        EXPECT_TRUE(m.known(pieces[2]));
    }

    // An older version's cache: a file per measurement named by its key, one broken, and a
    // save of one left by a crash.
    const QStringList lines = keptLines(cache);
    ASSERT_EQ(lines.size(), 2);
    ASSERT_TRUE(QFile::remove(cache + QStringLiteral("/levels")));
    const auto writeOld = [&](const QString& name, const QByteArray& bytes) {
        QFile f(cache + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    };
    for (const QString& line : lines)
        writeOld(line.left(40), "-30.00 0.25\n");
    writeOld(QString(40, u'a'), "-25.00 0.5\n"); // a piece not around: kept all the same
    writeOld(QString(40, u'b'), "junk\n");
    writeOld(u'.' + QString(40, u'c') + QStringLiteral(".Ab12Cd"), "-1");
    writeOld(QStringLiteral("notes.txt"), "the user's own"); // not ours: left alone
    LevelMatch m(cache, {}, QStringLiteral("gm"));
    // Known at once, before the measuring thread has taken the old files in.
    ASSERT_TRUE(m.known(pieces[0]));
    EXPECT_EQ(m.known(pieces[0])->lufs, -30);
    m.measure(pieces[0]);
    m.measure(pieces[2]);
    ASSERT_TRUE(drained(m));
    EXPECT_EQ(filesUnder(cache),
              (QStringList{QStringLiteral("levels"), QStringLiteral("notes.txt")}));
    QStringList now = keptLines(cache);
    EXPECT_EQ(now.size(), 3);
    EXPECT_EQ(now.filter(QStringLiteral(" -30.00 0.25 ")).size(), 2); // not measured again
    EXPECT_EQ(now.filter(QString(40, u'a') + QStringLiteral(" -25.00 0.5 ")).size(), 1);
    EXPECT_EQ(m.known(pieces[2])->lufs, -30);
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
