// The shared state and its routines, the settings files, the command line, the device menu,
// the play table's messages, and the shutdown.

#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "jukebox/Mci.h"
#include "jukebox/Settings.h"
#include "startup/CommandLine.h"
#include "startup/ShutdownSignals.h"
#include "toolkit/MenuArray.h"
#include "windows/OBMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace orbelo::app::test {
namespace {

// Each item of the recent-file menu array gives one string, with " (off)" added when the item is
// disabled, so one list comparison checks captions and enabled state together; with no recent
// files the placeholder item reads "ﾌｧｲﾙ名 (off)".
QStringList recentCaptions(OBMain& w) {
    QStringList out;
    for (int k = 0; k < w.DataFile().count(); ++k) {
        QAction* a = w.DataFile().item(k);
        out.append(a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
    }
    return out;
}

// The text "<missing>" stands in for a file that cannot be opened, so a comparison with expected
// content fails on a missing file instead of matching an empty one.
QByteArray readAll(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ---- the settings file ------------------------------------------------------------------------

struct EnvCase {
    // Used as the test's name by the name generator at the end of the instantiation.
    const char* name;
    QByteArray content; // "<none>": no file
    QStringList menu;   // captions of the recent-file items
    // The expected RecentCount, which counts the recent files the menu shows.
    int count;
};

// Each row writes config/ORBELO.ENV before start(), since the file is read while the program
// starts.
class EnvFileRead : public AppFixture, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(EnvFileRead, FillsTheRecentList) {
    const EnvCase& c = GetParam();
    if (c.content != "<none>")
        writeFile(QStringLiteral("config/ORBELO.ENV"), c.content);
    start();
    EXPECT_EQ(recentCaptions(program().obMain()), c.menu);
    EXPECT_EQ(jukebox().RecentCount, c.count);
}

// 5000 bytes on one line, for the case whose name says long lines are skipped.
const QByteArray kLong = QByteArray(5000, 'x');

// Only the first five lines count, and empty lines among them are skipped. In
// CarriageReturnLineEnds, "\r" alone also ends a line, so the lines are /a.obx, /b.obx, an empty
// one, /c.obx and the empty line made by "\r\n"; /d.obx is the sixth and is dropped. The Cp932 and
// Utf8 rows show both encodings are read.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvFileRead,
    ::testing::Values(EnvCase{"NoFile", "<none>", {QStringLiteral("ﾌｧｲﾙ名 (off)")}, 0},
                      EnvCase{"FirstFiveEmpty",
                              "\r\n\r\n\r\n\r\n\r\n/late/a.obx\r\n",
                              {QStringLiteral("ﾌｧｲﾙ名 (off)")},
                              0},
                      EnvCase{"Lines136",
                              "/a.obx\r\n\r\n/c.obx\r\n\r\n\r\n/f.obx\r\n",
                              {QStringLiteral("/a.obx"), QStringLiteral("/c.obx")},
                              2},
                      EnvCase{"FiveLines",
                              "/1\r\n/2\r\n/3\r\n/4\r\n/5\r\n/6\r\n",
                              {QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/3"),
                               QStringLiteral("/4"), QStringLiteral("/5")},
                              5},
                      EnvCase{"UnixLineEnds",
                              "/a b.obx\n/c.obx",
                              {QStringLiteral("/a b.obx"), QStringLiteral("/c.obx")},
                              2},
                      EnvCase{"CarriageReturnLineEnds",
                              "/a.obx\r/b.obx\r\r/c.obx\n\r\n/d.obx",
                              {QStringLiteral("/a.obx"), QStringLiteral("/b.obx"),
                               QStringLiteral("/c.obx")},
                              3},
                      EnvCase{"Cp932",
                              QByteArray("C:\\\x83\x66\x81\x5b\x83\x5e.obx\r\n"),
                              {QStringLiteral("C:\\データ.obx")},
                              1},
                      EnvCase{"Utf8", "/home/u/曲.obx\r\n", {QStringLiteral("/home/u/曲.obx")}, 1},
                      EnvCase{"LongAndBinaryLinesAreSkipped",
                              kLong + "\r\n" + QByteArray("/x\0y", 4) + "\r\n/ok.obx\r\n",
                              {QStringLiteral("/ok.obx")},
                              1},
                      EnvCase{"BinaryGarbage",
                              QByteArray("\xff\xfe\x00\x01\x02", 5),
                              {QStringLiteral("ﾌｧｲﾙ名 (off)")},
                              0}),
    [](const auto& info) { return std::string(info.param.name); });

// The file read with an empty middle line is written back as its two paths, then three empty
// lines, all with CRLF ends: always five lines, whatever was read.
TEST_F(AppFixture, ExitWritesFiveLinesAndAnUnusedListStaysAsItWas) {
    writeFile(QStringLiteral("config/ORBELO.ENV"), "/a.obx\n\n/b.obx\n");
    start();
    jukebox().ProgramEnd();
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(readAll(path(QStringLiteral("config/ORBELO.ENV"))),
              QByteArray("/a.obx\r\n/b.obx\r\n\r\n\r\n\r\n"));
    jukebox().ProgramEnd(); // runs once
    EXPECT_EQ(ends_, 1);
}

// Starting from four, adding "/2", which is already listed, changes neither the count nor the
// order. "/5" then fills the fifth slot, and "/6" pushes out "/1", the oldest, keeping the count
// at five.
TEST_F(AppFixture, RecentListKeepsKnownFilesAndDropsTheOldest) {
    writeFile(QStringLiteral("config/ORBELO.ENV"), "/1\r\n/2\r\n/3\r\n/4\r\n");
    start();
    jukebox().DataPath = QStringLiteral("/2");
    jukebox().AddRecentFile();
    EXPECT_EQ(jukebox().RecentCount, 4);
    EXPECT_EQ(recentCaptions(program().obMain()), (QStringList{"/1", "/2", "/3", "/4"}));
    jukebox().DataPath = QStringLiteral("/5");
    jukebox().AddRecentFile();
    jukebox().DataPath = QStringLiteral("/6");
    jukebox().AddRecentFile();
    EXPECT_EQ(jukebox().RecentCount, 5);
    EXPECT_EQ(recentCaptions(program().obMain()), (QStringList{"/2", "/3", "/4", "/5", "/6"}));
    // A recent item opens its own slot's file.
    EXPECT_EQ(jukebox().RecentFiles[5], QStringLiteral("/6"));
}

// Blanks around keys and values are trimmed, and the reset value is lowered, so "XG" reads "xg". A
// line without '=' or with an empty key is skipped, as are unknown keys. The later "reset=weird"
// does not replace the earlier valid value. An empty file leaves reset at "gm".
TEST(SettingsConf, ReadsKeysAndSkipsTheRest) {
    const ProgramSettings s = ParseConf("# comment\n soundfont = /sf/x.sf2 \nreset=XG\n"
                                        "bogus\n=nokey\nmapper=Port 1\nmixer=pavucontrol\n"
                                        "reset=weird\nunknown=1\n");
    EXPECT_EQ(s.soundFont, QStringLiteral("/sf/x.sf2"));
    EXPECT_EQ(s.resetMode, QStringLiteral("xg"));
    EXPECT_EQ(s.mapperPort, QStringLiteral("Port 1"));
    EXPECT_EQ(s.mixer, QStringLiteral("pavucontrol"));
    const ProgramSettings back = ParseConf(FormatConf(s));
    EXPECT_EQ(back.soundFont, s.soundFont);
    EXPECT_EQ(back.resetMode, s.resetMode);
    EXPECT_EQ(back.mapperPort, s.mapperPort);
    EXPECT_EQ(back.mixer, s.mixer);
    EXPECT_EQ(ParseConf("").resetMode, QStringLiteral("gm"));
}

// Switches take 1, yes, true or on as set and 0 as unset. Bad values keep the defaults:
// loop-count=0 leaves 2, volume=2 and volume=x both leave the volume negative (unset), and "maybe"
// leaves tray off.
TEST(SettingsConf, TheProgramsOwnSwitchesAndNumbersGoRoundAndBadValuesKeepTheDefaults) {
    const ProgramSettings s =
        ParseConf("resume-inside-piece=1\ntray=yes\nnotify=0\nmatch-loudness=true\n"
                  "keep-loops=on\nloop-count=3\nvolume=0.25\ntitles-from-files=0\n");
    EXPECT_TRUE(s.resumeInsidePiece);
    EXPECT_TRUE(s.tray);
    EXPECT_FALSE(s.notify);
    EXPECT_TRUE(s.matchLoudness);
    EXPECT_TRUE(s.keepLoops);
    EXPECT_EQ(s.loopCount, 3);
    EXPECT_DOUBLE_EQ(s.volume, 0.25);
    EXPECT_FALSE(s.titlesFromFiles);
    EXPECT_TRUE(ProgramSettings{}.titlesFromFiles);
    const ProgramSettings back = ParseConf(FormatConf(s));
    EXPECT_EQ(FormatConf(back), FormatConf(s));
    const ProgramSettings bad = ParseConf("loop-count=0\nvolume=2\nvolume=x\ntray=maybe\n");
    EXPECT_EQ(bad.loopCount, 2);
    EXPECT_LT(bad.volume, 0);
    EXPECT_FALSE(bad.tray);
    EXPECT_LT(ParseConf(FormatConf(ProgramSettings{})).volume, 0); // unset stays unset
}

// A change of settings rewrites the lines of the keys that change and nothing else of the
// user's file; a key the file lacks is added at its end.
struct ConfChange {
    // The file as the user left it: parsed, changed by `change`, then rewritten by UpdateConf over
    // these same bytes.
    const char* name;
    QByteArray before;
    // Applied to the settings parsed from `before`, so only the fields it touches differ from the
    // file.
    std::function<void(ProgramSettings&)> change;
    QByteArray after;
};

// gtest prints a failing parameter with this; it gives the row's name, not the bytes of a struct
// holding a std::function.
void PrintTo(const ConfChange& c, std::ostream* os) {
    *os << c.name;
}

class ConfUpdate : public ::testing::TestWithParam<ConfChange> {};

// The second call checks that updating already updated text changes nothing, so repeated saves
// never pile up edits.
TEST_P(ConfUpdate, ChangesOnlyTheLinesOfTheChangedKeys) {
    const ConfChange& c = GetParam();
    ProgramSettings s = ParseConf(c.before);
    c.change(s);
    EXPECT_EQ(UpdateConf(c.before, s), c.after);
    EXPECT_EQ(UpdateConf(c.after, s), c.after); // said once, nothing more changes
}

// Rows: keys match whatever their case, and spacing and CRLF ends are kept. A file without a final
// line end gets "\n" before the appended key. A value equal to the new one stays in its own
// spelling ("yes", "on", "true  "). A bad value of an untouched key stays as written. A line break
// inside a value becomes a blank.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfUpdate,
    ::testing::Values(
        ConfChange{"CommentsBlankLinesAndUnknownKeysStay",
                   "# my synth\n\nfoo = bar\ntray=0\n; old style\nvolume=0.5\n",
                   [](ProgramSettings& s) { s.tray = true; },
                   "# my synth\n\nfoo = bar\ntray=1\n; old style\nvolume=0.5\n"},
        ConfChange{"TheKeysSpellingBlanksAndLineEndStay", "# w\r\n  Volume =  0.5\r\nTray = no\r\n",
                   [](ProgramSettings& s) { s.volume = 0.25; },
                   "# w\r\n  Volume =  0.25\r\nTray = no\r\n"},
        ConfChange{"AMissingKeyIsAppended", "# only a comment, no line end",
                   [](ProgramSettings& s) { s.notify = true; },
                   "# only a comment, no line end\nnotify=1\n"},
        ConfChange{"ACommentedKeyIsNoKey", "# tray=1\n", [](ProgramSettings& s) { s.tray = true; },
                   "# tray=1\ntray=1\n"},
        ConfChange{"TheSameValueOtherwiseWrittenStays", "tray=yes\nkeep-loops=on\nvolume=0.5\n",
                   [](ProgramSettings& s) { s.volume = 0.75; },
                   "tray=yes\nkeep-loops=on\nvolume=0.75\n"},
        // Every line of a key given twice says the new value: none of them wins over it.
        ConfChange{"AKeyGivenTwice", "volume=0.5\n# again\nvolume=x\n",
                   [](ProgramSettings& s) { s.volume = 0.7; }, "volume=0.7\n# again\nvolume=0.7\n"},
        ConfChange{"ABadValueNobodyChangedStays", "loop-count=0\nunknown=1\n",
                   [](ProgramSettings& s) { s.matchLoudness = true; },
                   "loop-count=0\nunknown=1\nmatch-loudness=1\n"},
        ConfChange{"NothingChangedNothingRewritten", "tray = true  \n\n\n",
                   [](ProgramSettings& s) { s.tray = true; }, "tray = true  \n\n\n"},
        // A value never spills onto a line of its own.
        ConfChange{"ALineBreakInAValue", "mapper=a\n",
                   [](ProgramSettings& s) { s.mapperPort = QStringLiteral("b\nvolume=1"); },
                   "mapper=b volume=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is written as exactly FormatConf(s). The big file is "# ", 1 MiB of 'x', then a
// tray line, so its tray line lies past the first mebibyte.
TEST(SettingsConf, WriteMakesAMissingFileWholeAndLeavesOneItCannotReadWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Settings settings(dir.path());
    ProgramSettings s;
    s.tray = true;
    ASSERT_TRUE(settings.writeConf(s).ok());
    EXPECT_EQ(readAll(settings.confFilePath()), FormatConf(s));
    // Over the size the program reads: its end would be lost, so it stays as it is.
    const QByteArray big = "# " + QByteArray(1 << 20, 'x') + "\ntray=0\n";
    QFile f(settings.confFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(big);
    f.close();
    // Refused with the error code EFBIG, and the next check shows the bytes stay as they were.
    EXPECT_EQ(settings.writeConf(s).error, EFBIG);
    EXPECT_EQ(readAll(settings.confFilePath()), big);
}

// Turning both switches on goes through UpdateConf: "tray=0" becomes "tray=1", "notify=1" is
// appended, and the user's comment, soundfont line spacing and own key stay byte for byte.
TEST_F(AppFixture, SwitchesChangedInTheMenusKeepTheRestOfTheUsersSettingsFile) {
    const QByteArray mine = "# My settings\n\nsoundfont = /sf/Mine.sf2\nmy-own-key=42\ntray=0\n";
    writeFile(QStringLiteral("config/orbelo32.conf"), mine);
    start();
    jukebox().setTrayIcon(true);
    jukebox().setNotifications(true);
    EXPECT_EQ(readAll(path(QStringLiteral("config/orbelo32.conf"))),
              "# My settings\n\nsoundfont = /sf/Mine.sf2\nmy-own-key=42\ntray=1\nnotify=1\n");
}

// ---- command line -------------------------------------------------------------------------

TEST(CommandLineQuotes, TakeTheNameBetweenTheQuotes) {
    // The quoted name loses its quotes; a name that does not start with a quote comes back
    // unchanged, blanks and all.
    EXPECT_EQ(Jukebox::CommandLineFile(QStringLiteral("\"/my lists/a b.obx\"")),
              QStringLiteral("/my lists/a b.obx"));
    EXPECT_EQ(Jukebox::CommandLineFile(QStringLiteral("/plain/a b.obx")),
              QStringLiteral("/plain/a b.obx"));
    // The first and last character go, whatever the last one is.
    EXPECT_EQ(Jukebox::CommandLineFile(QStringLiteral("\"/x.obx")), QStringLiteral("/x.ob"));
    // With one character, the first and last are the same one, so nothing is left.
    EXPECT_EQ(Jukebox::CommandLineFile(QStringLiteral("\"")), QString());
}

// The expected results of ParseCommandLine; "" in file or soundFont means none was given.
struct ArgsCase {
    QStringList args;
    const char* file;
    const char* soundFont;
    bool help, version, error;
};

class CommandLineOptions : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineOptions, Parse) {
    const ArgsCase& c = GetParam();
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.dataFile, QString::fromUtf8(c.file));
    EXPECT_EQ(cl.soundFont, QString::fromUtf8(c.soundFont));
    EXPECT_EQ(cl.help, c.help);
    EXPECT_EQ(cl.version, c.version);
    // Only whether some error text was set is checked, not its wording.
    EXPECT_EQ(!cl.error.isEmpty(), c.error);
}

// The parser keeps quotes in the file name; CommandLineFile removes them later. --soundfont takes
// the next argument or an "=" value, and with neither it is an error, like an unknown option. "--"
// makes the next argument a file even if it starts with dashes. Of two files, only the first is
// taken.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineOptions,
    ::testing::Values(
        ArgsCase{{}, "", "", false, false, false},
        ArgsCase{{"a.obx"}, "a.obx", "", false, false, false},
        ArgsCase{{"\"a b.obx\""}, "\"a b.obx\"", "", false, false, false},
        ArgsCase{{"--soundfont", "/s.sf2", "x.obx"}, "x.obx", "/s.sf2", false, false, false},
        ArgsCase{{"--soundfont=/s.sf2"}, "", "/s.sf2", false, false, false},
        ArgsCase{{"--soundfont"}, "", "", false, false, true},
        ArgsCase{{"--help"}, "", "", true, false, false},
        ArgsCase{{"--version"}, "", "", false, true, false},
        ArgsCase{{"--frobnicate"}, "", "", false, false, true},
        ArgsCase{{"--", "--odd.obx"}, "--odd.obx", "", false, false, false},
        ArgsCase{{"a.obx", "b.obx"}, "a.obx", "", false, false, false}));

// The list sits in a folder whose name has a blank, and the whole path is quoted as one argument.
TEST_F(AppFixture, AQuotedCommandLineWithBlanksReadsThatFile) {
    const QString list = writeList(QStringLiteral("my lists/a b.obx"),
                                   {{writeMidi(QStringLiteral("x.mid"), 1000), {}, 0, 0}});
    start(u'"' + list + u'"');
    // DataPath is the unquoted path, DataTitle only the file's name, and the list becomes the
    // first recent file.
    EXPECT_EQ(jukebox().DataPath, list);
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("a b.obx"));
    EXPECT_EQ(jukebox().EntryCount, 1);
    EXPECT_EQ(jukebox().RecentFiles[1], list);
}

struct BadFileCase {
    const char* name;
    QByteArray content; // "<none>": missing
    const char* message;
};

class BadCommandLineFile : public AppFixture, public ::testing::WithParamInterface<BadFileCase> {};

// For each bad file: one message with the table's caption, an empty table, the new-data window
// title, editing off, and no recent file added for it.
TEST_P(BadCommandLineFile, ShowsTheTablesMessageAndStartsEmpty) {
    const BadFileCase& c = GetParam();
    QString p = path(QStringLiteral("bad.obx"));
    if (c.content != "<none>")
        writeFile(QStringLiteral("bad.obx"), c.content);
    start(p);
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("ファイルテーブル"));
    EXPECT_EQ(jukebox().EntryCount, 0);
    EXPECT_EQ(jukebox().DataTitle, QString());
    EXPECT_EQ(jukebox().RecentCount, 0);
    EXPECT_FALSE(program().obMain().FileEdit->isEnabled());
    EXPECT_EQ(program().obMain().windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
    // The bad file is left as it was at exit.
    jukebox().ProgramEnd();
    if (c.content != "<none>")
        EXPECT_EQ(readAll(p), c.content);
    else
        EXPECT_FALSE(QFile::exists(p));
}

// The texts are those that the TableErrors table gives for codes -2, -30 (for both the MIDI header
// and the empty file) and -31. The truncated file is 18 bytes: the 13-character header text and
// five more bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLineFile,
    ::testing::Values(BadFileCase{"Missing", "<none>", "ファイルが開けません"},
                      BadFileCase{"NotADataFile", "MThd this is a MIDI file",
                                  "フォーマットが違います"},
                      BadFileCase{"Empty", "", "フォーマットが違います"},
                      BadFileCase{"Truncated", QByteArray("ORBELO Binary\0\0\0\1\2", 18),
                                  "インフォメーション・データ読み込み時にエラー発生"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the device menu ------------------------------------------------------------------------

TEST_F(AppFixture, DeviceMenuListsMapperThenEveryDeviceWithMapperChecked) {
    // The fixture provides two capture devices, so there are three items, with Mapper first and
    // selected at start.
    start();
    MenuArray& items = program().obMain().MidiDevice();
    ASSERT_EQ(items.count(), 3);
    EXPECT_EQ(items.item(0)->text(), QStringLiteral("Mapper"));
    EXPECT_EQ(items.item(1)->text(), QStringLiteral("Capture 0"));
    EXPECT_EQ(items.item(2)->text(), QStringLiteral("Capture 1"));
    EXPECT_TRUE(items.item(0)->isChecked());
    EXPECT_FALSE(items.item(1)->isChecked());
    EXPECT_EQ(jukebox().DeviceCount, 2);
    EXPECT_EQ(jukebox().DeviceCaps.at(1).szPname, QStringLiteral("Capture 1"));
    // Choosing a device while nothing plays sends only the port command.
    items.item(1)->trigger();
    EXPECT_EQ(jukebox().MidiPort, 0);
    EXPECT_EQ(commands_, QStringList{QStringLiteral("set Orbelo port  0 notify")});
    EXPECT_TRUE(items.item(1)->isChecked());
    EXPECT_FALSE(items.item(0)->isChecked());
    items.item(0)->trigger();
    EXPECT_EQ(jukebox().MidiPort, -1);
    EXPECT_EQ(commands_.value(1), QStringLiteral("set Orbelo port Mapper notify"));
}

TEST_F(AppFixture, WithoutDevicesTheMenuHoldsOnlyMapper) {
    // Replaces the fixture's devices with none; it must happen before start() builds the menu from
    // them.
    devices_ = std::make_unique<CaptureDevices>(clock_, 0);
    start();
    MenuArray& items = program().obMain().MidiDevice();
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.item(0)->text(), QStringLiteral("Mapper"));
    EXPECT_TRUE(items.item(0)->isChecked());
}

// ---- shared routines ------------------------------------------------------------------------

TEST_F(AppFixture, ChangeMarksAndCaption) {
    // MarkChanged sets DataChanged and puts the title in brackets in the caption.
    start();
    Jukebox& p = jukebox();
    p.DataTitle = QStringLiteral("曲集.obx");
    p.MarkChanged();
    EXPECT_EQ(p.DataChanged, 1);
    EXPECT_EQ(program().obMain().windowTitle(), QStringLiteral("Orbelo32 [曲集.obx]"));
    // TableEdited is set to -1 first, so the check below shows that ClearChanged resets it along
    // with DataChanged.
    p.TableEdited = -1;
    p.ClearChanged();
    EXPECT_EQ(p.DataChanged, 0);
    EXPECT_EQ(p.TableEdited, 0);
}

// Any nonzero switch counts as on (both -1 and 1 appear). `flags` is the expected PlayModeFlags();
// `applied` is the expected mode word on the stack after ApplyPlayMode.
struct ModeCase {
    int random, repeat, group, priority;
    qint16 flags, applied;
};

class PlayModeWord : public AppFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlayModeWord, IsBuiltFromTheSwitches) {
    start();
    const ModeCase& c = GetParam();
    Jukebox& p = jukebox();
    p.RandomMode = c.random;
    p.RepeatMode = c.repeat;
    p.GroupMode = c.group;
    p.PriorityMode = c.priority;
    p.GroupNumber = 3;
    p.PriorityNumber = 2;
    EXPECT_EQ(p.PlayModeFlags(), c.flags);
    p.ApplyPlayMode();
    EXPECT_EQ(p.Stak().FileMode(), c.applied);
    EXPECT_EQ(p.Stak().FileGroup(), 3);
    EXPECT_EQ(p.Stak().FilePriority(), 2);
    EXPECT_TRUE(ui_.messages.isEmpty());
}

// Random gives 16, repeat 8, group 2 and priority 4, so all four give 30. The applied word adds 1
// only when neither group nor priority is on: 0 becomes 1, 16 becomes 17, 24 becomes 25, while 2,
// 4 and 30 stay as they are.
INSTANTIATE_TEST_SUITE_P(Table, PlayModeWord,
                         ::testing::Values(ModeCase{0, 0, 0, 0, 0, 1},
                                           ModeCase{-1, 0, 0, 0, 16, 17},
                                           ModeCase{1, 1, 0, 0, 24, 25},
                                           ModeCase{0, 0, -1, 0, 2, 2}, ModeCase{0, 0, 0, 1, 4, 4},
                                           ModeCase{-1, -1, -1, -1, 30, 30}));

// "stopped\0old" is 11 characters long; the text after the first NUL goes, and a string without a
// NUL comes back whole.
TEST(CutAtNul, CutsAtTheFirstNul) {
    EXPECT_EQ(Jukebox::CutAtNul(QString::fromUtf8("stopped\0old", 11)), QStringLiteral("stopped"));
    EXPECT_EQ(Jukebox::CutAtNul(QStringLiteral("all")), QStringLiteral("all"));
}

struct CodeCase {
    qint16 code;
    const char* text;
};

class TableErrors : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TableErrors, HaveTheirMessage) {
    EXPECT_EQ(Jukebox::TableErrorText(GetParam().code), QString::fromUtf8(GetParam().text));
}

// Every code not in the table, zero and positive ones included, gets the generic text with its
// number. A code that is not negative takes a blank where the minus sign would be: " 7", " 0",
// "-3".
INSTANTIATE_TEST_SUITE_P(
    Table, TableErrors,
    ::testing::Values(
        CodeCase{-1, "初期化されていません"}, CodeCase{-2, "ファイルが開けません"},
        CodeCase{-5, "バッファが空です"}, CodeCase{-10, "演奏テーブルの位置が最終です"},
        CodeCase{-11, "演奏テーブルと演奏データが同期していません"},
        CodeCase{-20, "パラメータに誤りがあります"}, CodeCase{-30, "フォーマットが違います"},
        CodeCase{-31, "インフォメーション・データ読み込み時にエラー発生"},
        CodeCase{-32, "インデックス・データ読み込み時にエラー発生"},
        CodeCase{-33, "テーブル・データ読み込み時にエラー発生"},
        CodeCase{-34, "ファイル・データ読み込み時にエラー発生"},
        CodeCase{-41, "インフォメーション・データ書き込み時にエラー発生"},
        CodeCase{-42, "インデックス・データ書き込み時にエラー発生"},
        CodeCase{-43, "テーブル・データ書き込み時にエラー発生"},
        CodeCase{-44, "ファイル・データ書き込み時にエラー発生"}, CodeCase{-99, "メモリ不足です"},
        CodeCase{7, "知られていないエラーです[CODE= 7]"},
        CodeCase{0, "知られていないエラーです[CODE= 0]"},
        CodeCase{-3, "知られていないエラーです[CODE=-3]"}));

// ---- shutdown -------------------------------------------------------------------------------

TEST_F(AppFixture, ExitWritesTheTableBackWithItsPlayPosition) {
    // Three entries; one step moves the play position to the second, so writing it back must
    // change the list's bytes.
    std::vector<Entry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 1000), {}, 0, 0});
    const QString list = writeList(QStringLiteral("list.obx"), entries);
    start(list);
    program().obMain().MMControl1_StepClick(0);
    ASSERT_EQ(jukebox().PlayIndex, 1);
    const QByteArray before = readAll(list);
    jukebox().ProgramEnd();
    EXPECT_NE(readAll(list), before);
    // The last command sent closes the device, and the list becomes the first line of the
    // recent-file file.
    EXPECT_EQ(commands_.constLast(), QStringLiteral("close Orbelo"));
    EXPECT_TRUE(readAll(path(QStringLiteral("config/ORBELO.ENV"))).startsWith(list.toUtf8()));

    // Started again on it, the list goes on where it stopped.
    program_.reset();
    commands_.clear();
    start(list);
    EXPECT_EQ(jukebox().PlayIndex, 1);
}

TEST_F(AppFixture, ExitWithAnUnnamedTableAsksForANameAndCancelWritesNothing) {
    start();
    // Adding straight to the stack leaves the table with an entry but no file name; 0 means the
    // add succeeded.
    ASSERT_EQ(jukebox().Stak().AddFile(writeMidi(QStringLiteral("x.mid"), 1000), 0, 0, 0), 0);
    // The fixture answers the next file dialog with this answer; the save dialog comes up at exit
    // and offers Unnamed.OBX.
    ui_.fileAnswers.push_back(Cancelled());
    jukebox().ProgramEnd();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    EXPECT_TRUE(ui_.fileRequests[0].save);
    EXPECT_EQ(ui_.fileRequests[0].fileName, QStringLiteral("Unnamed.OBX"));
    // Even after the cancel, the program ends once and no file is written.
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Unnamed.OBX"))));
}

TEST_F(AppFixture, ExitWithAnUnnamedTableSavesUnderTheChosenName) {
    start();
    ASSERT_EQ(jukebox().Stak().AddFile(writeMidi(QStringLiteral("x.mid"), 1000), 0, 0, 0), 0);
    // The chosen name has no extension; the saved file gets ".OBX" and heads the recent-file file.
    ui_.fileAnswers.push_back(Chosen(path(QStringLiteral("saved"))));
    jukebox().ProgramEnd();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("saved.OBX"))));
    EXPECT_TRUE(readAll(path(QStringLiteral("config/ORBELO.ENV")))
                    .startsWith(path(QStringLiteral("saved.OBX")).toUtf8()));
}

TEST_F(AppFixture, ASignalShutdownAsksNothingAndKeepsTheList) {
    const QString list = writeList(QStringLiteral("list.obx"),
                                   {{writeMidi(QStringLiteral("x.mid"), 1000), {}, 0, 0},
                                    {writeMidi(QStringLiteral("y.mid"), 1000), {}, 0, 0}});
    start(list);
    program().obMain().MMControl1_StepClick(0);
    // This shutdown shows no message and opens no dialog, but it still writes the play position,
    // as the restart below shows.
    jukebox().EndWithoutQuestions();
    EXPECT_TRUE(ui_.messages.isEmpty());
    EXPECT_TRUE(ui_.fileRequests.isEmpty());
    program_.reset();
    start(list);
    EXPECT_EQ(jukebox().PlayIndex, 1);
}

// A full disk at exit: the message for the code, and the old file as it was.
TEST_F(AppFixture, AFailedWriteAtExitShowsItsMessageAndKeepsTheOldFile) {
    // 200 entries with long titles, so the written list is larger than the 4096-byte limit set
    // below; the three MIDI files are reused for all of them.
    std::vector<Entry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i % 3), 1000),
                           QStringLiteral("とても長い題名 %1").arg(i), 0, 0});
    const QString list = writeList(QStringLiteral("list.obx"), entries);
    const QByteArray before = readAll(list);
    start(list);
    program().obMain().MMControl1_StepClick(0);

    // The soft file-size limit drops to 4096 bytes for this process only during ProgramEnd.
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process; both are restored right after.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    jukebox().ProgramEnd();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    // Every write code (-41 to -44) has this text in its message, so any of them passes; the old
    // list stays byte for byte and the program still ends once.
    ASSERT_FALSE(ui_.messages.isEmpty());
    EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("書き込み時にエラー発生")))
        << ui_.messages[0].text.toStdString();
    EXPECT_EQ(readAll(list), before);
    EXPECT_EQ(ends_, 1);
}

TEST_F(AppFixture, SigtermRunsTheSameShutdownOnTheGuiThreadOnce) {
    const QString list = writeList(QStringLiteral("list.obx"),
                                   {{writeMidi(QStringLiteral("x.mid"), 1000), {}, 0, 0},
                                    {writeMidi(QStringLiteral("y.mid"), 1000), {}, 0, 0}});
    start(list);
    program().obMain().MMControl1_StepClick(0);
    std::vector<int> received;
    // The callback records which signal came and runs the same shutdown as EndWithoutQuestions.
    ShutdownSignals signals_([&](int sig) {
        received.push_back(sig);
        jukebox().EndWithoutQuestions();
    });
    ASSERT_TRUE(signals_.ok());
    // Two signals in a row: the handler only writes to the pipe; the shutdown runs once.
    ::raise(SIGTERM);
    ::raise(SIGINT);
    EXPECT_TRUE(received.empty()); // nothing runs inside the signal handler
    // Waits up to 5 s, in 50 ms slices of the event loop, for the callback to run.
    QElapsedTimer t;
    t.start();
    while (received.empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Whatever else is queued comes in now: the two signals ran the handler once.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(ends_, 1);
    // hasEnded and the single end show that the second signal found the shutdown already done.
    EXPECT_TRUE(jukebox().hasEnded());
    EXPECT_TRUE(ui_.messages.isEmpty());
    program_.reset();
    start(list);
    EXPECT_EQ(jukebox().PlayIndex, 1); // the play position was written back
}

} // namespace
} // namespace orbelo::app::test
