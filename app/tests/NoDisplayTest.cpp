// The built program where there is no display at all (no DISPLAY, no WAYLAND_DISPLAY, no
// QT_QPA_PLATFORM: an environment of PATH alone): the command line is answered without a
// window, and a program that cannot open its windows ends with the manual page's status.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    QStringList args;
    int exitCode;
    const char* out; // stdout holds this
    const char* err; // stderr holds this
};

class WithoutDisplay : public ::testing::TestWithParam<Row> {};

TEST_P(WithoutDisplay, TheProgramAnswersAndEndsWithTheManualPagesStatus) {
    const Row& r = GetParam();
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORBELO32_PROGRAM), r.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), r.exitCode) << err.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8(r.out))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(r.err))) << err.toStdString();
    if (r.exitCode == 0) {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WithoutDisplay,
    ::testing::Values(
        Row{"Help", {QStringLiteral("--help")}, 0, "orbelo32 [", ""},
        Row{"HelpInEnglish",
            {QStringLiteral("--lang=en"), QStringLiteral("-h")},
            0,
            "Usage: orbelo32 [",
            ""},
        Row{"Version", {QStringLiteral("--version")}, 0, "Orbelo32 Ver ", ""},
        Row{"UnknownOption", {QStringLiteral("--loud"), QStringLiteral("a.obx")}, 1, "", "--loud"},
        Row{"MissingValue", {QStringLiteral("--soundfont")}, 1, "", "--soundfont"},
        // The toolkit's own options are the toolkit's: no error for them.
        Row{"ToolkitOptionsLeftToTheToolkit",
            {QStringLiteral("--style"), QStringLiteral("fusion"), QStringLiteral("--reverse"),
             QStringLiteral("--version")},
            0,
            "Orbelo32 Ver ",
            ""},
        // No option that ends it early: the windows cannot open.
        Row{"NothingToShowOn", {}, 1, "", "orbelo32: "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
