// The language of the texts: Japanese unless the user asks for English (--lang, ORBELO_LANG,
// lang= in orbelo32.conf, in that order), whatever the desktop's locale says. The test runs
// with LANG/LC_ALL/LANGUAGE set to English (CTest sets them) and also starts the real
// program with them.

#include "AppFixture.h"

#include "i18n/Language.h"
#include "startup/CommandLine.h"
#include "startup/Program.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

// One row of the choice table: the command line, environment and setting values in the order they
// take precedence, the language expected, and how many warnings ChooseLanguage must add; an empty
// string means that source says nothing.
struct ChoiceRow {
    const char* commandLine;
    const char* environment;
    const char* setting;
    Language expected;
    // Counted per call: the row {"fr", "xx", ""} expects two, one for each unknown value, and the
    // row then falls back to Japanese.
    int warnings;
};

class LanguageChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(LanguageChoice, FirstKnownSourceDecides) {
    const ChoiceRow& r = GetParam();
    QStringList warnings;
    // Every row is read through QString::fromUtf8, so a plain ASCII literal gives the same QString
    // the program would get from argv or the environment.
    EXPECT_EQ(ChooseLanguage(QString::fromUtf8(r.commandLine), QString::fromUtf8(r.environment),
                             QString::fromUtf8(r.setting), &warnings),
              r.expected);
    // The collected warnings are printed only on a mismatch, to show which texts were added.
    EXPECT_EQ(warnings.size(), r.warnings) << warnings.join(u'\n').toStdString();
}

// The rows expect "EN" to match regardless of case, a locale form such as "en_GB.UTF-8" to count
// as English, a lone space to count as nothing without a warning, and an unknown "fr" to be passed
// over so that the setting "en" decides.
INSTANTIATE_TEST_SUITE_P(Rows, LanguageChoice,
                         ::testing::Values(ChoiceRow{"", "", "", Language::Japanese, 0},
                                           ChoiceRow{"en", "", "", Language::English, 0},
                                           ChoiceRow{"", "en", "", Language::English, 0},
                                           ChoiceRow{"", "", "en", Language::English, 0},
                                           ChoiceRow{"ja", "en", "en", Language::Japanese, 0},
                                           ChoiceRow{"", "ja", "en", Language::Japanese, 0},
                                           ChoiceRow{"EN", "", "", Language::English, 0},
                                           ChoiceRow{"", "en_GB.UTF-8", "", Language::English, 0},
                                           ChoiceRow{"fr", "", "en", Language::English, 1},
                                           ChoiceRow{"fr", "xx", "", Language::Japanese, 2},
                                           ChoiceRow{" ", "", "", Language::Japanese, 0}));

// The program's windows made with no language chosen are Japanese, whatever the locale.
class DefaultLanguage : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Japanese is only meaningful if the process really runs with an English locale; without
        // this check a Japanese result would prove nothing.
        ASSERT_EQ(qEnvironmentVariable("LANG"), QStringLiteral("en_US.UTF-8"));
        // Points the lookup at the build's translation files, so that switching to English below
        // has texts to load.
        SetExtraTranslationsFolder(QStringLiteral(ORBELO_TRANSLATIONS_DIR));
        // Only ORBELO_LANG is passed, so the fixture's language is what the environment alone
        // would choose.
        SetLanguage(ChooseLanguage({}, qEnvironmentVariable("ORBELO_LANG"), {}));
    }
};

// The expected strings are compared exactly, including the half-width katakana in the menu title
// and the window title, so changing the character width fails the test.
TEST_F(DefaultLanguage, WindowsAndMessagesAreJapanese) {
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    start();
    OBMain& w = program().obMain();
    EXPECT_EQ(w.file->title(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(w.FileCreate->text(), QStringLiteral("新規作成(&N)"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
    EXPECT_EQ(program().orbVersion().windowTitle(), QStringLiteral("バージョン"));
    EXPECT_EQ(Jukebox::TableErrorText(-2), QStringLiteral("ファイルが開けません"));
    EXPECT_EQ(Jukebox::TableErrorText(-7), QStringLiteral("知られていないエラーです[CODE=-7]"));
    EXPECT_TRUE(HelpText().startsWith(QStringLiteral("使い方: orbelo32")));
    // Japanese help pages sit at the top of the help folder; only English uses a subfolder, "en",
    // as the next test checks.
    EXPECT_TRUE(HelpPagesSubfolder().isEmpty());
}

TEST_F(DefaultLanguage, EnglishThenJapaneseAgain) {
    // Asserted because the English texts below need the translation to have loaded.
    ASSERT_TRUE(SetLanguage(Language::English));
    EXPECT_EQ(Jukebox::TableErrorText(-2), QStringLiteral("The file cannot be opened"));
    EXPECT_EQ(HelpPagesSubfolder(), QStringLiteral("en"));
    // Switching back at run time must restore the Japanese texts, not leave the English
    // translation in place.
    SetLanguage(Language::Japanese);
    EXPECT_EQ(Jukebox::TableErrorText(-2), QStringLiteral("ファイルが開けません"));
}

// The real program: what --help prints, and the error of a bad option.
struct RunRow {
    const char* name;
    QStringList args;
    const char* orbeloLang; // nullptr: not set
    const char* confLang;   // nullptr: no settings file
    // The language the output must be in; it decides which usage line and which error text are
    // looked for.
    bool english;
    // 0 means --help succeeded and the text is on standard output; 1 means a bad option and the
    // text is on standard error.
    int exitCode;
};

class ProgramLanguage : public ::testing::TestWithParam<RunRow> {};

TEST_P(ProgramLanguage, HelpAndErrorsSpeakTheChosenLanguage) {
    const RunRow& r = GetParam();
    // A private HOME and XDG_CONFIG_HOME keep the user's own settings file from being read or
    // written.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    if (r.confLang) {
        QDir().mkpath(config + QStringLiteral("/orbelo32"));
        QFile conf(config + QStringLiteral("/orbelo32/orbelo32.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // The settings file carries a reset line besides lang, so lang is read from a file that
        // holds more than one key.
        conf.write(QByteArray("reset=gm\nlang=") + r.confLang + "\n");
    }
    // The English locale is forced so that Japanese output can only come from the program's own
    // default, and any inherited ORBELO_LANG is removed so that only the row sets it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US:en"));
    // Offscreen lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.remove(QStringLiteral("ORBELO_LANG"));
    if (r.orbeloLang)
        env.insert(QStringLiteral("ORBELO_LANG"), QString::fromUtf8(r.orbeloLang));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORBELO32_PROGRAM), r.args);
    // Fails the test after 60 s if the program hangs.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), r.exitCode);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString text = r.exitCode == 0 ? out : err;
    if (r.english) {
        EXPECT_TRUE(text.contains(QStringLiteral("Usage: orbelo32"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("使い方"))) << text.toStdString();
    } else {
        EXPECT_TRUE(text.contains(QStringLiteral("使い方: orbelo32"))) << text.toStdString();
    }
    if (r.exitCode == 1) {
        EXPECT_TRUE(err.contains(r.english ? QStringLiteral("unknown option --loud")
                                           : QStringLiteral("不明なオプション --loud")))
            << err.toStdString();
    }
    // Help alone writes no settings file.
    if (!r.confLang) {
        EXPECT_FALSE(QFile::exists(config + QStringLiteral("/orbelo32/orbelo32.conf")));
    }
}

const QString kHelp = QStringLiteral("--help");

// The name field becomes each test's name. The BadOptionThenLanguage row expects English, so a
// --lang given after the unknown option still decides the language of the error.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramLanguage,
    ::testing::Values(
        RunRow{"Default", {kHelp}, nullptr, nullptr, false, 0},
        RunRow{"Option",
               {QStringLiteral("--lang"), QStringLiteral("en"), kHelp},
               nullptr,
               nullptr,
               true,
               0},
        RunRow{"OptionEquals", {QStringLiteral("--lang=en"), kHelp}, nullptr, nullptr, true, 0},
        RunRow{"Environment", {kHelp}, "en", nullptr, true, 0},
        RunRow{"Setting", {kHelp}, nullptr, "en", true, 0},
        RunRow{"OptionBeforeEnvironment",
               {QStringLiteral("--lang"), QStringLiteral("ja"), kHelp},
               "en",
               "en",
               false,
               0},
        RunRow{"EnvironmentBeforeSetting", {kHelp}, "ja", "en", false, 0},
        RunRow{"BadOptionThenLanguage",
               {QStringLiteral("--loud"), QStringLiteral("--lang"), QStringLiteral("en")},
               nullptr,
               nullptr,
               true,
               1},
        RunRow{"BadOptionJapanese", {QStringLiteral("--loud")}, nullptr, nullptr, false, 1}),
    [](const ::testing::TestParamInfo<RunRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orbelo::app::test
