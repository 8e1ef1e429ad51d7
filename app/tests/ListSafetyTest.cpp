// The open list is never lost: a data file that cannot be read whole changes nothing, and a
// list whose file another program changed meanwhile is not written over it without a word.

#include "AppFixture.h"

#include "controls/RowluxCalls.h"
#include "controls/TunestakCalls.h"
#include "desktop/DesktopIntegration.h"
#include "desktop/Mpris.h"
#include "dialogs/FileApp.h"
#include "toolkit/MenuArray.h"
#include "windows/OBMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orbelo::app::test {
namespace {

QByteArray readAll(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ListSafety : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        listA_ = writeList(QStringLiteral("a.obx"),
                           {{writeMidi(QStringLiteral("alpha.mid"), 1000), QStringLiteral("Alpha")},
                            {writeMidi(QStringLiteral("bravo.mid"), 1000), {}},
                            {writeMidi(QStringLiteral("charlie.mid"), 1000), {}}});
        other_ = writeList(QStringLiteral("other.obx"),
                           {{writeMidi(QStringLiteral("x.mid"), 1000), QStringLiteral("X")},
                            {writeMidi(QStringLiteral("y.mid"), 1000), {}},
                            {writeMidi(QStringLiteral("z.mid"), 1000), {}}});
    }
    OBMain& w() { return program().obMain(); }
    QStringList editorItems() {
        RowluxCalls& list = program().fileApp().SelList();
        QStringList out;
        for (qint16 i = 0; i < list.ListCount(); ++i)
            out.append(list.List(i));
        return out;
    }
    // What the window and the play state show, to compare before and after.
    QStringList shown() {
        Jukebox& p = jukebox();
        QStringList out{w().windowTitle(),
                        w().Label1->text(),
                        w().Label2->text(),
                        p.DataPath,
                        QString::number(p.EntryCount),
                        QString::number(p.Stak().GetSize()),
                        QStringLiteral("modes %1 %2 %3 %4 %5 %6")
                            .arg(p.RandomMode)
                            .arg(p.RepeatMode)
                            .arg(p.GroupMode)
                            .arg(p.PriorityMode)
                            .arg(p.GroupNumber)
                            .arg(p.PriorityNumber),
                        w().REPEAT->isChecked() ? QStringLiteral("repeat")
                                                : QStringLiteral("once")};
        return out + editorItems();
    }
    const QStringList kListA{QStringLiteral("alpha.mid|Alpha"), QStringLiteral("bravo.mid|"),
                             QStringLiteral("charlie.mid|")};
    QString listA_, other_;
};

// ---- a file that cannot be read whole ---------------------------------------------------------

struct Damage {
    const char* name;
    const char* message;
};

enum class OpenPath { Menu, RecentFile, OpenUri };

class FailedRead : public ListSafety,
                   public ::testing::WithParamInterface<std::tuple<Damage, OpenPath>> {
protected:
    // Makes `other.obx` damaged as the case says; returns its path.
    QString damage(const char* name) {
        const QByteArray whole = readAll(other_);
        const auto count = [&](int at) {
            return static_cast<qint16>(quint8(whole[at]) | (quint8(whole[at + 1]) << 8));
        };
        // Header 16, play state 24, then two counted lists of positions, then the entries.
        const int n1 = std::max<int>(0, count(40));
        const int orderAt = 42 + 2 * n1;
        const int n2 = std::max<int>(0, count(orderAt));
        const int entriesAt = orderAt + 2 + 2 * n2 + 2;
        const QString n = QString::fromLatin1(name);
        if (n == u"Missing")
            return path(QStringLiteral("missing.obx"));
        if (n == u"Folder") {
            QDir().mkpath(path(QStringLiteral("folder.obx")));
            return path(QStringLiteral("folder.obx"));
        }
        if (n == u"Fifo") {
            const QString fifo = path(QStringLiteral("fifo.obx"));
            EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            return fifo;
        }
        QByteArray bytes;
        if (n == u"Text")
            bytes = "alpha.mid\nbravo.mid\n";
        else if (n == u"CutInPlayState")
            bytes = whole.left(30);
        else if (n == u"CutAfterPlayState")
            bytes = whole.left(40);
        else if (n == u"CutInPlayOrder") {
            EXPECT_GT(n2, 0);
            bytes = whole.left(orderAt + 3);
        } else if (n == u"CutInThirdEntry")
            bytes = whole.left(entriesAt + 2 * 408 + 100);
        return writeFile(QStringLiteral("bad.obx"), bytes);
    }
};

TEST_P(FailedRead, LeavesTheOpenListAsItWasAndItsFileWhole) {
    const auto& [d, how] = GetParam();
    start(listA_);
    // A play state of the user's own, not in any file: a failed read must not take it away.
    w().REPEAT->trigger();
    w().MMControl1_StepClick(0);
    ASSERT_EQ(editorItems().size(), 3);
    const QStringList before = shown();
    ui_.clear();

    const QString bad = damage(d.name);
    std::unique_ptr<DesktopIntegration> desktop;
    switch (how) {
    case OpenPath::Menu:
        ui_.fileAnswers.push_back(Chosen(bad));
        w().FIleOpen->trigger();
        break;
    case OpenPath::RecentFile:
        jukebox().RecentFiles[2] = bad;
        jukebox().RecentCount = 2;
        w().DataFile().load(1)->setText(bad);
        w().DataFile_Click(1);
        break;
    case OpenPath::OpenUri:
        desktop = std::make_unique<DesktopIntegration>(jukebox(), false);
        desktop->player().OpenUri(QUrl::fromLocalFile(bad).toString());
        settle();
        break;
    }
    // The only message is the play table's for the failure (a file handed over by the desktop
    // that cannot be opened at all is only logged); the previous name stays.
    const bool unopenable = std::string(d.name) == "Missing" || std::string(d.name) == "Folder" ||
                            std::string(d.name) == "Fifo";
    if (how == OpenPath::OpenUri && unopenable)
        EXPECT_EQ(ui_.texts(), QStringList());
    else
        EXPECT_EQ(ui_.texts(), QStringList{QString::fromUtf8(d.message)});
    EXPECT_EQ(shown(), before);

    // And at exit the list goes back to its own file whole, with its titles.
    desktop.reset();
    jukebox().ProgramEnd();
    EXPECT_EQ(readList(listA_), kListA);
}

const char* const kPathNames[] = {"Open", "Recent", "OpenUri"};

INSTANTIATE_TEST_SUITE_P(
    Table, FailedRead,
    ::testing::Combine(
        ::testing::Values(
            Damage{"Missing", "ファイルが開けません"}, Damage{"Folder", "ファイルが開けません"},
            Damage{"Fifo", "ファイルが開けません"}, Damage{"Text", "フォーマットが違います"},
            Damage{"CutInPlayState", "インフォメーション・データ読み込み時にエラー発生"},
            Damage{"CutAfterPlayState", "インデックス・データ読み込み時にエラー発生"},
            Damage{"CutInPlayOrder", "テーブル・データ読み込み時にエラー発生"},
            Damage{"CutInThirdEntry", "ファイル・データ読み込み時にエラー発生"}),
        ::testing::Values(OpenPath::Menu, OpenPath::RecentFile, OpenPath::OpenUri)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               kPathNames[static_cast<int>(std::get<1>(info.param))];
    });

TEST_F(ListSafety, AFailedReadAtStartLeavesANewList) {
    writeFile(QStringLiteral("bad.obx"), readAll(other_).left(readAll(other_).size() - 300));
    start(path(QStringLiteral("bad.obx")));
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("ファイル・データ読み込み時にエラー発生")});
    EXPECT_EQ(jukebox().Stak().GetSize(), 0);
    EXPECT_EQ(editorItems(), QStringList());
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
}

// ---- a file another program changed -----------------------------------------------------------

// Another program's list in place of a.obx: one entry, "theirs.mid".
class ChangedOnDisk : public ListSafety {
protected:
    void changeOnDisk() {
        // Written elsewhere and moved in, as a saving program does: a new file, a new time.
        writeList(QStringLiteral("theirs.obx"), {{writeMidi(QStringLiteral("theirs.mid"), 500)}});
        ASSERT_TRUE(QFile::remove(listA_));
        ASSERT_TRUE(QFile::rename(path(QStringLiteral("theirs.obx")), listA_));
        theirs_ = readAll(listA_);
    }
    // Touched by another program (the same bytes, another file of the same name), then a
    // change of ours saved: written without a question.
    void touchedThenSavedWithoutAQuestion() {
        const QByteArray same = readAll(listA_);
        QFile::remove(listA_);
        writeFile(QStringLiteral("a.obx"), same);
        w().REPEAT->trigger();
        w().FileSave->trigger();
        EXPECT_TRUE(ui_.choiceButtons.isEmpty());
        EXPECT_TRUE(ui_.texts().isEmpty());
        EXPECT_NE(readAll(listA_), same);
    }
    QStringList asideFiles() {
        return QDir(dir_.path()).entryList({QStringLiteral("a-*.obx")}, QDir::Files);
    }
    QByteArray theirs_;
    const QStringList kTheirs{QStringLiteral("theirs.mid|")};
};

struct SaveAnswer {
    const char* name;
    int choice;            // the button pressed, -1: the box closed
    bool listIsTheirsNow;  // the program's list became what the file holds
    const char* fileHolds; // "ours", "theirs"
};

class SaveOverChange : public ChangedOnDisk, public ::testing::WithParamInterface<SaveAnswer> {};

TEST_P(SaveOverChange, AsksAndFollowsTheAnswer) {
    const SaveAnswer& c = GetParam();
    start(listA_);
    w().MMControl1_StepClick(0);
    changeOnDisk();
    ui_.choices.push_back(c.choice);
    const QString mine = path(QStringLiteral("mine.obx"));
    ui_.fileAnswers.push_back(Chosen(mine));
    w().FileSave->trigger();

    ASSERT_EQ(ui_.choiceButtons.size(), 1);
    EXPECT_EQ(ui_.choiceButtons[0],
              (QStringList{QStringLiteral("上書き保存"), QStringLiteral("ディスクの内容を残す"),
                           QStringLiteral("別の名前で保存...")}));
    EXPECT_TRUE(ui_.messages[0].text.startsWith(QStringLiteral("a.obx はほかのプログラム")));
    EXPECT_EQ(readList(listA_), QString::fromUtf8(c.fileHolds) == u"ours" ? kListA : kTheirs);
    if (c.choice == 2) {
        // Ours under the chosen name; theirs untouched.
        EXPECT_EQ(readList(mine), kListA);
        EXPECT_EQ(jukebox().DataTitle, QStringLiteral("mine.obx"));
    }
    EXPECT_EQ(jukebox().Stak().GetSize(), c.listIsTheirsNow ? 1 : 3);
    EXPECT_EQ(editorItems().size(), c.listIsTheirsNow ? 1 : 3);
    EXPECT_EQ(jukebox().DataChanged, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveOverChange,
                         ::testing::Values(SaveAnswer{"Overwrite", 0, false, "ours"},
                                           SaveAnswer{"KeepTheirs", 1, true, "theirs"},
                                           SaveAnswer{"SaveMineElsewhere", 2, false, "theirs"},
                                           SaveAnswer{"Closed", -1, true, "theirs"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangedOnDisk, UnchangedOrOnlyTouchedFilesAreWrittenWithoutAQuestion) {
    start(listA_);
    w().MMControl1_StepClick(0);
    w().FileSave->trigger();
    // Our own save is the file's new state: the next save asks nothing either.
    w().MMControl1_StepClick(0);
    w().FileSave->trigger();
    // Touched (same bytes, new time) by another program.
    touchedThenSavedWithoutAQuestion();
}

TEST_F(ChangedOnDisk, AListOnlyTouchedSinceItWasOpenedIsWrittenWithoutAQuestion) {
    start(listA_);
    // Touched before anything was saved here: what the open took is what the file holds.
    touchedThenSavedWithoutAQuestion();
}

TEST_F(ChangedOnDisk, AChangeAfterOurOwnSaveIsStillSeen) {
    start(listA_);
    w().FileSave->trigger();
    changeOnDisk();
    ui_.choices.push_back(1);
    jukebox().ProgramEnd();
    EXPECT_EQ(ui_.choiceButtons.size(), 1);
    EXPECT_EQ(readAll(listA_), theirs_);
}

TEST_F(ChangedOnDisk, ExitWithTheQuestionAnsweredKeepTheirsWritesNothing) {
    start(listA_);
    changeOnDisk();
    ui_.choices.push_back(1);
    jukebox().ProgramEnd();
    EXPECT_EQ(readAll(listA_), theirs_);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(ChangedOnDisk, AShutdownNobodyCanAnswerKeepsTheirsAndWritesOursBeside) {
    start(listA_);
    w().MMControl1_StepClick(0);
    changeOnDisk();
    jukebox().EndWithoutQuestions();
    EXPECT_TRUE(ui_.messages.isEmpty());
    EXPECT_EQ(readAll(listA_), theirs_);
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^a-\\d{8}-\\d{6}\\.obx$")).match(aside[0]).hasMatch())
        << aside[0].toStdString();
    EXPECT_EQ(readList(path(aside[0])), kListA);
}

// A signal (the end of the session) while a question is open ends the program the way no
// question would: the question is never answered, nothing is lost and nothing written over
// another program's file.
struct SignalCase {
    const char* name;
    bool unnamed; // a new list of MIDI files, without a name (else a.obx, changed on disk)
    bool atExit;  // the question of the shutdown (else of File -> Save)
};

class SignalDuringAQuestion : public ChangedOnDisk,
                              public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalDuringAQuestion, EndsTheProgramWithoutTheQuestions) {
    const SignalCase& c = GetParam();
    if (c.unnamed) {
        start();
        jukebox().playNewList({path(QStringLiteral("x.mid")), path(QStringLiteral("y.mid"))});
        jukebox().stop();
    } else {
        start(listA_);
        w().MMControl1_StepClick(0);
        changeOnDisk();
    }
    // Had the question been answered, it would have overwritten theirs or saved as mine.
    const QString mine = path(QStringLiteral("mine.obx"));
    ui_.choices.push_back(0);
    ui_.fileAnswers.push_back(Chosen(mine));
    ui_.duringQuestion = [this] { jukebox().EndWithoutQuestions(); };
    if (c.atExit)
        jukebox().ProgramEnd();
    else if (c.unnamed)
        w().FileSaveAs->trigger();
    else
        w().FileSave->trigger();

    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(jukebox().hasEnded());
    EXPECT_FALSE(QFile::exists(mine));
    ASSERT_EQ(ui_.messages.size() + ui_.fileRequests.size(), 1)
        << ui_.texts().join(u'\n').toStdString();
    if (c.unnamed) {
        // Kept in the data folder under a dated name, and in the recent lists.
        const QStringList kept = QDir(path(QStringLiteral("data")))
                                     .entryList({QStringLiteral("新規ﾃﾞｰﾀ-*.obx")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        const QString keptPath = path(QStringLiteral("data/") + kept[0]);
        EXPECT_EQ(readList(keptPath),
                  (QStringList{QStringLiteral("x.mid|"), QStringLiteral("y.mid|")}));
        EXPECT_EQ(jukebox().RecentFiles[jukebox().RecentCount], keptPath);
    } else {
        EXPECT_EQ(readAll(listA_), theirs_);
        ASSERT_EQ(asideFiles().size(), 1);
        EXPECT_EQ(readList(path(asideFiles()[0])), kListA);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SignalDuringAQuestion,
                         ::testing::Values(SignalCase{"ChangedOnDiskAtSave", false, false},
                                           SignalCase{"ChangedOnDiskAtExit", false, true},
                                           SignalCase{"SaveAsOfAnUnnamedList", true, false},
                                           SignalCase{"SaveAsAtExit", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListSafety, AListKeptWithoutANameIsOfferedOnceAtTheNextStart) {
    start();
    jukebox().playNewList({path(QStringLiteral("x.mid")), path(QStringLiteral("y.mid"))});
    jukebox().EndWithoutQuestions();
    EXPECT_TRUE(ui_.messages.isEmpty());
    EXPECT_TRUE(ui_.fileRequests.isEmpty());
    const QString kept = jukebox().DataPath;
    ASSERT_TRUE(kept.startsWith(path(QStringLiteral("data/"))));

    // The next start offers it; taken, it is the open list.
    program_.reset();
    ui_.choices.push_back(0);
    start();
    settle();
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_TRUE(ui_.messages[0].text.contains(kept));
    EXPECT_EQ(ui_.choiceButtons[0],
              (QStringList{QStringLiteral("開く"), QStringLiteral("開かない")}));
    EXPECT_EQ(jukebox().DataPath, kept);
    EXPECT_EQ(jukebox().EntryCount, 2);

    // Offered once only.
    jukebox().ProgramEnd();
    program_.reset();
    ui_.clear();
    start();
    settle();
    EXPECT_TRUE(ui_.messages.isEmpty());
}

TEST(AsideName, NeverNamesAnExistingFile) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 12, 14), QTime(3, 15, 2));
    const QString list = dir.filePath(QStringLiteral("L.obx"));
    EXPECT_EQ(Jukebox::AsideName(list, when),
              dir.filePath(QStringLiteral("L-20261214-031502.obx")));
    QFile(dir.filePath(QStringLiteral("L-20261214-031502.obx"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(Jukebox::AsideName(list, when),
              dir.filePath(QStringLiteral("L-20261214-031502-2.obx")));
}

} // namespace
} // namespace orbelo::app::test
