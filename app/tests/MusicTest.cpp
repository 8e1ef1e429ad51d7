// What the program shows of the piece and how it shapes it: the file's own title, lyrics,
// transpose and the channels' mutes, through the real windows.

#include "AppFixture.h"
#include "TestToolkit.h"

#include "desktop/DesktopIntegration.h"
#include "desktop/Mpris.h"
#include "jukebox/Jukebox.h"
#include "windows/MusicWindows.h"
#include "windows/OBMain.h"

#include "orbelo/sequencer/Player.h"
#include "orbelo/smf/Writer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace orbelo::app::test {
namespace {

// Saved for a person to look at; nothing is checked in the picture.
void save(QWidget& w, const QString& name) {
    QDir().mkpath(QStringLiteral(ORBELO_SCREENSHOTS));
    w.grab().save(QStringLiteral(ORBELO_SCREENSHOTS "/") + name);
}

class Music : public AppFixture {
protected:
    // Two seconds of quarter notes on channel 1 with a track name and three sung syllables,
    // the second line starting at 1 s. Shift-JIS texts, as many Japanese files have them.
    QString writeSong(const QString& name) {
        smf::TrackWriter t;
        t.meta(0, 0x03, std::string("\x82\xb3\x82\xad\x82\xe7")); // さくら
        t.meta(0, 0x05, std::string("\x82\xb3"));                 // さ
        t.meta(96, 0x05, std::string("\x82\xad\r"));              // く
        t.meta(192, 0x05, std::string("\x82\xe7"));               // ら
        for (int q = 0; q < 4; ++q) {
            t.event(q * 96, {0x90, 60, 100});
            t.event(q * 96 + 90, {0x80, 60, 0});
        }
        const smf::Bytes bytes = smf::file(0, 96, {t.body(4 * 96)});
        return writeFile(
            name, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    OBMain& main() { return program().obMain(); }
};

TEST_F(Music, AnEntryWithoutATitleShowsTheFilesOwn) {
    const QString list =
        writeList(QStringLiteral("list.obx"),
                  {{writeSong(QStringLiteral("song.mid"))},
                   {writeSong(QStringLiteral("titled.mid")), QStringLiteral("私の題")}});
    start(list);
    main().DispTitle->trigger(); // titles shown
    jukebox().LoadNextSong(0);
    EXPECT_EQ(jukebox().titleText(), QStringLiteral("さくら"));
    jukebox().step();
    EXPECT_EQ(jukebox().titleText(), QStringLiteral("私の題")); // a stored title wins
    EXPECT_EQ(jukebox().fileTitle(), QStringLiteral("さくら"));
}

TEST_F(Music, TheLyricsWindowFollowsThePlayPosition) {
    start(writeList(QStringLiteral("list.obx"), {{writeSong(QStringLiteral("song.mid"))},
                                                 {writeMidi(QStringLiteral("plain.mid"), 2000)}}));
    main().ShowLyrics->trigger();
    LyricsWindow& lyrics = program().lyricsWindow();
    ASSERT_TRUE(lyrics.isVisible());
    ASSERT_EQ(jukebox().lyricLines().size(), 2u);
    lyrics.showAt(600); // "さ" and "く" sung, "ら" next
    EXPECT_TRUE(lyrics.Current->text().contains(QStringLiteral("さ")));
    EXPECT_TRUE(lyrics.Current->text().contains(QStringLiteral("く")));
    EXPECT_EQ(lyrics.Next->text(), QStringLiteral("ら"));
    save(lyrics, QStringLiteral("LyricsWindow.png"));
    jukebox().play();
    advance(1200);
    lyrics.showAt(jukebox().position());
    EXPECT_EQ(lyrics.Current->text().count(QStringLiteral("<span")), 1); // "ら" being sung
    EXPECT_EQ(lyrics.Next->text(), QString());
    jukebox().stop();
    jukebox().step(); // a piece without lyrics
    lyrics.showAt(0);
    EXPECT_EQ(lyrics.Current->text(), QStringLiteral("歌詞はありません"));
}

TEST_F(Music, TransposeKeysHoldAcrossPiecesAndShowInTheWindow) {
    start(writeList(QStringLiteral("list.obx"),
                    {{writeSong(QStringLiteral("a.mid"))}, {writeSong(QStringLiteral("b.mid"))}}));
    EXPECT_EQ(main().TransposeUp->shortcut(), QKeySequence(QStringLiteral("Ctrl+Up")));
    EXPECT_EQ(main().TransposeDown->shortcut(), QKeySequence(QStringLiteral("Ctrl+Down")));
    for (QAction* a : main().findChildren<QAction*>()) {
        if (a != main().TransposeUp && a != main().TransposeDown && !a->shortcut().isEmpty()) {
            EXPECT_NE(a->shortcut(), main().TransposeUp->shortcut());
            EXPECT_NE(a->shortcut(), main().TransposeDown->shortcut());
        }
    }
    main().TransposeUp->trigger();
    main().TransposeUp->trigger();
    main().TransposeDown->trigger();
    main().TransposeUp->trigger();
    EXPECT_EQ(jukebox().transpose(), 2);
    EXPECT_EQ(main().Label2->toolTip(), QStringLiteral("移調: +2"));
    for (int i = 0; i < 20; ++i)
        jukebox().transposeBy(1);
    EXPECT_EQ(jukebox().transpose(), 12);
    jukebox().setTranspose(-3);
    jukebox().step();
    ASSERT_NE(jukebox().front().player("Orbelo"), nullptr);
    EXPECT_EQ(jukebox().front().player("Orbelo")->transpose(), -3);
    main().ShowChannels->trigger();
    EXPECT_EQ(program().channelWindow().TransposeLabel->text(), QStringLiteral("移調: -3"));
    program().channelWindow().rows[0].mute->setChecked(true);
    save(program().channelWindow(), QStringLiteral("ChannelWindow.png"));
}

TEST_F(Music, AMutedChannelStaysSilentIntoTheNextPiece) {
    start(writeList(QStringLiteral("list.obx"), {{writeMidi(QStringLiteral("a.mid"), 2000)},
                                                 {writeMidi(QStringLiteral("b.mid"), 2000)}}));
    main().ShowChannels->trigger();
    ChannelWindow& channels = program().channelWindow();
    EXPECT_TRUE(channels.rows[0].name->text().startsWith(QStringLiteral(" 1 ")));
    channels.rows[0].mute->click();
    EXPECT_TRUE(jukebox().channelMuted(0));
    const int device = jukebox().MidiPort < 0 ? 0 : jukebox().MidiPort;
    const int before = devices_->noteOns(device);
    jukebox().play();
    advance(5000); // both pieces
    EXPECT_EQ(devices_->noteOns(device), before);
    channels.rows[0].mute->click();
    channels.rows[0].solo->click();
    EXPECT_FALSE(jukebox().channelMuted(0));
    EXPECT_TRUE(jukebox().channelSoloed(0));
}

// A SoundFont of preset headers alone, enough for its names to be read.
QByteArray presetsOnly(const std::vector<std::tuple<std::string, int, int>>& presets) {
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(v >> (8 * i) & 0xff));
        return b;
    };
    auto chunk = [&](const char* id, const QByteArray& body) {
        return QByteArray(id, 4) + le(quint32(body.size()), 4) + body;
    };
    QByteArray phdr;
    for (const auto& [name, program, bank] : presets) {
        phdr += QByteArray::fromStdString(name).leftJustified(20, '\0', true) + le(program, 2) +
                le(bank, 2) + QByteArray(14, '\0');
    }
    phdr += QByteArray("EOP").leftJustified(38, '\0');
    return chunk("RIFF", "sfbk" + chunk("LIST", "pdta" + chunk("phdr", phdr)));
}

// The channel window names each channel's instrument as the SoundFont does while the piece
// plays on the synthesizer (its bank, its drum kit), and by General MIDI on a MIDI port.
TEST_F(Music, ChannelsAreNamedByTheSoundFontOnTheSynthesizer) {
    const QString sf2 = writeFile(
        QStringLiteral("names.sf2"),
        presetsOnly({{"Our Violin", 40, 0}, {"Our Kit", 0, 128}, {"Bright Strings", 48, 8}}));
    smf::TrackWriter t;
    t.event(0, {0xC0, 40});
    t.event(0, {0xB1, 0, 8});
    t.event(0, {0xC1, 48});
    t.event(0, {0xC2, 48}); // bank 0: the SoundFont has no such preset
    t.event(0, {0x99, 36, 100});
    t.event(90, {0x89, 36, 0});
    const smf::Bytes bytes = smf::file(0, 96, {t.body(4 * 96)});
    const QString song =
        writeFile(QStringLiteral("band.mid"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    start(writeList(QStringLiteral("list.obx"), {{song}}));
    ASSERT_TRUE(jukebox().setSoundFont(sf2));
    main().ShowChannels->trigger();
    ChannelWindow& channels = program().channelWindow();
    channels.refresh();
    EXPECT_EQ(channels.rows[0].name->text(), QStringLiteral(" 1 Our Violin"));
    EXPECT_EQ(channels.rows[1].name->text(), QStringLiteral(" 2 Bright Strings"));
    EXPECT_EQ(channels.rows[2].name->text(), QStringLiteral(" 3 String Ensemble 1"));
    EXPECT_EQ(channels.rows[9].name->text(), QStringLiteral("10 Our Kit"));
    save(channels, QStringLiteral("ChannelWindowSoundFont.png"));

    jukebox().chooseDevice(2); // a MIDI port plays it: the General MIDI names
    channels.refresh();
    EXPECT_EQ(channels.rows[0].name->text(), QStringLiteral(" 1 Violin"));
    EXPECT_EQ(channels.rows[9].name->text(), QStringLiteral("10 ドラム"));
}

// Two seconds of quarter notes, the loop marked from the second quarter (controller 111).
QByteArray loopedSong() {
    smf::TrackWriter t;
    for (int q = 0; q < 4; ++q) {
        if (q == 1)
            t.event(96, {0xB0, 111, 0});
        t.event(q * 96, {0x90, static_cast<std::uint8_t>(60 + q), 100});
        t.event(q * 96 + 90, {0x80, static_cast<std::uint8_t>(60 + q), 0});
    }
    const smf::Bytes bytes = smf::file(0, 96, {t.body(4 * 96)});
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

TEST_F(Music, ALoneRepeatingPieceKeepsItsLoopThenFadesAndMovesOn) {
    const QString song = writeFile(QStringLiteral("loop.mid"), loopedSong());
    start(writeList(QStringLiteral("list.obx"), {{song}}, 1 | 8)); // all entries, repeat
    jukebox().play();
    advance(3000); // 0-2 s, then back to 0.5 s: 1.5 s into the second pass
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    EXPECT_NEAR(double(jukebox().position()), 1500.0, 60.0);
    // Two passes, then looping on while it fades over five seconds from 3.5 s; at 8.5 s it
    // ends and the list goes on (here: the same piece again, from its start).
    advance(5400);
    EXPECT_NEAR(double(jukebox().position()), 900.0, 60.0);
    advance(300);
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_LT(jukebox().position(), 300); // begun again (the clock is stepped here, not run)
}

TEST_F(Music, LoopsAreKeptInAListOnlyWhenAsked) {
    const QString song = writeFile(QStringLiteral("loop.mid"), loopedSong());
    const QString other = writeMidi(QStringLiteral("other.mid"), 2000);
    start(writeList(QStringLiteral("list.obx"), {{song}, {other}}));
    jukebox().play();
    advance(2600);
    EXPECT_EQ(jukebox().PlayIndex, 1); // straight through, on to the next
    EXPECT_FALSE(jukebox().keepLoops());

    main().KeepLoops->trigger();
    EXPECT_TRUE(jukebox().keepLoops());
    jukebox().stop();
    jukebox().back(); // the looped piece again
    ASSERT_EQ(jukebox().PlayIndex, 0);
    jukebox().play();
    advance(2600);
    EXPECT_EQ(jukebox().PlayIndex, 0);
    EXPECT_NEAR(double(jukebox().position()), 1100.0, 60.0);
}

// The desktop's player widgets get the file's own title, its copyright as the artist and its
// text events as comments.
TEST_F(Music, MetadataCarriesTheFilesOwnTexts) {
    smf::TrackWriter t;
    t.meta(0, 0x03, std::string("Gymnopedie No. 1"));
    t.meta(0, 0x02, std::string("Erik Satie"));
    t.meta(0, 0x01, std::string("Lent et douloureux"));
    t.event(0, {0x90, 60, 100});
    t.event(96, {0x80, 60, 0});
    const smf::Bytes bytes = smf::file(0, 96, {t.body(96)});
    const QString song =
        writeFile(QStringLiteral("g.mid"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    start(writeList(QStringLiteral("list.obx"), {{song}}));
    DesktopIntegration desktop(jukebox(), false);
    const QVariantMap m = desktop.player().metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("Gymnopedie No. 1"));
    EXPECT_EQ(m.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("Erik Satie")});
    EXPECT_EQ(m.value(QStringLiteral("xesam:comment")).toStringList(),
              QStringList{QStringLiteral("Lent et douloureux")});
}

// Device → SoundFont...: a SoundFont is taken at once (kept in the settings, the piece playing
// on from where it was through the opened-again port); anything else is refused with a
// message and the current one stays.
TEST_F(Music, AnotherSoundFontIsTakenAtOnceAndAFileThatIsNoneIsRefused) {
    const QString sf2 = writeFile(QStringLiteral("My Font.sf2"),
                                  QByteArray("RIFF\x10\0\0\0sfbkLIST", 16) + QByteArray(64, '\0'));
    const QString text = writeFile(QStringLiteral("notes.sf2"), QByteArray("just some text"));
    start(writeList(QStringLiteral("list.obx"), {{writeMidi(QStringLiteral("a.mid"), 4000)}}));
    jukebox().play();
    advance(1000);
    const qsizetype before = commands_.size();

    ui_.fileAnswers = {Chosen(text)};
    main().ChooseSoundFont->trigger();
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("SoundFont ではありません")));
    EXPECT_TRUE(soundFonts_.isEmpty());
    EXPECT_EQ(commands_.size(), before); // nothing happened to the piece

    ui_.fileAnswers = {Chosen(sf2)};
    main().ChooseSoundFont->trigger();
    EXPECT_EQ(soundFonts_, QStringList{sf2});
    EXPECT_EQ(jukebox().soundFont(), sf2);
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    const QStringList sent = commands_.mid(before);
    EXPECT_TRUE(sent.filter(QStringLiteral("Pause Orbelo")).size() == 1)
        << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.filter(QStringLiteral("play Orbelo")).size() == 1);
    EXPECT_NEAR(double(jukebox().position()), 1000.0, 60.0);
    QFile conf(path(QStringLiteral("config/orbelo32.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(conf.readAll()).contains(QStringLiteral("soundfont=") + sf2));
}

} // namespace
} // namespace orbelo::app::test
