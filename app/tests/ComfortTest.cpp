// What desktop players give their users and the jukebox gives too: reopening a list inside
// the piece it was closed in, files that moved found again.

#include "AppFixture.h"

#include "dialogs/FileApp.h"
#include "jukebox/Jukebox.h"
#include "windows/OBMain.h"

#include "toolkit/MenuArray.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

class Resume : public AppFixture {
protected:
    // Three pieces of a minute; the list read at start.
    QString makeList(const QString& name = QStringLiteral("list.obx")) {
        return writeList(name, {{writeMidi(QStringLiteral("p0.mid"), 60000)},
                                {writeMidi(QStringLiteral("p1.mid"), 60000)},
                                {writeMidi(QStringLiteral("p2.mid"), 60000)}});
    }
    void restart(const QString& list) {
        program_.reset();
        start(list);
    }
    void switchOn() {
        program().obMain().ResumeInside->trigger();
        ASSERT_TRUE(jukebox().resumeInsidePiece());
    }
};

TEST_F(Resume, AListReopensInsideThePieceItWasClosedIn) {
    const QString list = makeList();
    start(list);
    switchOn();
    jukebox().step(); // the second piece
    jukebox().play();
    advance(2000);
    ASSERT_TRUE(jukebox().seekTo(30000));
    jukebox().ProgramEnd();

    restart(list);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().transport(), Transport::Loaded); // not playing
    EXPECT_NEAR(double(jukebox().position()), 30000.0, 1.5);
    // Play goes on from there.
    jukebox().play();
    advance(1000);
    EXPECT_NEAR(double(jukebox().position()), 31000.0, 1.5);
    // The setting is kept in orbelo32.conf.
    QFile conf(path(QStringLiteral("config/orbelo32.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("resume-inside-piece=1"));
}

TEST_F(Resume, ClosingByOpeningAnotherListKeepsThePlaceToo) {
    const QString list = makeList();
    const QString other =
        writeList(QStringLiteral("other.obx"), {{writeMidi(QStringLiteral("o.mid"), 5000)}});
    start(list);
    switchOn();
    jukebox().step();
    jukebox().step(); // the third piece
    ASSERT_TRUE(jukebox().seekTo(12000));
    QString o = other;
    jukebox().FileLoadFunc(o);
    QString back = list;
    jukebox().FileLoadFunc(back);
    EXPECT_EQ(jukebox().PlayIndex, 2);
    EXPECT_NEAR(double(jukebox().position()), 12000.0, 1.5);
}

TEST_F(Resume, OffByDefaultTheOrderGoesOnAsBefore) {
    const QString list = makeList();
    start(list);
    jukebox().step();
    ASSERT_TRUE(jukebox().seekTo(30000));
    jukebox().ProgramEnd();
    restart(list);
    EXPECT_FALSE(jukebox().resumeInsidePiece());
    EXPECT_EQ(jukebox().position(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("state/resume.json"))));
}

TEST_F(Resume, AChangedListOrAMissingPieceIsNotResumedInto) {
    const QString list = makeList();
    start(list);
    switchOn();
    jukebox().step();
    ASSERT_TRUE(jukebox().seekTo(20000));
    jukebox().ProgramEnd();
    // Another list under the same name: its second entry is another file.
    writeList(QStringLiteral("list.obx"), {{writeMidi(QStringLiteral("q0.mid"), 60000)},
                                           {writeMidi(QStringLiteral("q1.mid"), 60000)}});
    restart(list);
    EXPECT_EQ(jukebox().position(), 0);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

class MovedFiles : public AppFixture {
protected:
    // p0 stays; p1 and p2 were moved two folders down, p3 into another folder beside the
    // list, p4 is gone.
    QString makeMovedList() {
        std::vector<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 5000)});
        const QString list = writeList(QStringLiteral("list.obx"), entries);
        QDir(dir_.path()).mkpath(QStringLiteral("a/b"));
        QDir(dir_.path()).mkpath(QStringLiteral("c"));
        moveTo(QStringLiteral("p1.mid"), QStringLiteral("a/b/p1.mid"));
        moveTo(QStringLiteral("p2.mid"), QStringLiteral("a/b/p2.mid"));
        moveTo(QStringLiteral("p3.mid"), QStringLiteral("c/p3.mid"));
        EXPECT_TRUE(QFile::remove(path(QStringLiteral("p4.mid"))));
        return list;
    }
    void moveTo(const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(path(from), path(to)));
    }
    bool opened(const QString& file) const {
        return commands_.filter(QStringLiteral("Open ") + file).size() > 0;
    }
    QByteArray listBytes() {
        QFile f(path(QStringLiteral("list.obx")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MovedFiles, AreFoundNearTheListAndTheListIsFixedAfterOneQuestion) {
    const QString list = makeMovedList();
    ui_.choices = {0}; // fix the list
    start(list);
    for (int i = 1; i <= 3; ++i) {
        jukebox().step();
        EXPECT_TRUE(jukebox().openFailure().isEmpty()) << "entry " << i;
    }
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p1.mid"))));
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p2.mid"))));
    EXPECT_TRUE(opened(path(QStringLiteral("c/p3.mid"))));
    ASSERT_EQ(ui_.messages.size(), 1); // one question for the list
    EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("p1.mid")));

    // The one that is nowhere is greyed in the editor and cannot be played.
    jukebox().step();
    EXPECT_FALSE(jukebox().openFailure().isEmpty());
    RowluxCalls& editor = program().fileApp().SelList();
    EXPECT_EQ(editor.ItemColor(4), 8);
    EXPECT_EQ(editor.ItemColor(1), 0);
    EXPECT_EQ(editor.ItemFont(4) & 2, 2);

    jukebox().ProgramEnd();
    const QByteArray saved = listBytes();
    EXPECT_TRUE(saved.contains(path(QStringLiteral("a/b/p1.mid")).toUtf8()));
    EXPECT_TRUE(saved.contains(path(QStringLiteral("c/p3.mid")).toUtf8()));
    EXPECT_TRUE(saved.contains(path(QStringLiteral("p4.mid")).toUtf8())); // kept as it was
}

TEST_F(MovedFiles, DeclinedTheyStillPlayAndTheListKeepsItsPaths) {
    const QString list = makeMovedList();
    const QByteArray before = listBytes();
    ui_.choices = {1}; // leave the list
    start(list);
    jukebox().step();
    jukebox().step();
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p2.mid"))));
    EXPECT_EQ(ui_.messages.size(), 1);
    jukebox().ProgramEnd();
    const QByteArray after = listBytes();
    EXPECT_FALSE(after.contains(QByteArrayLiteral("a/b/")));
    EXPECT_EQ(after.size(), before.size());
}

class FirstMinute : public AppFixture {
protected:
    // The demo as a package installs it: a list naming pieces beside it.
    void install() {
        QDir(dir_.path()).mkpath(QStringLiteral("installed"));
        writeList(QStringLiteral("installed/demo.obx"),
                  {{writeMidi(QStringLiteral("installed/one.mid"), 3000), QStringLiteral("一")},
                   {writeMidi(QStringLiteral("installed/two.mid"), 3000)}});
    }
    QString userCopy() { return path(QStringLiteral("data/demo.obx")); }
};

TEST_F(FirstMinute, TheFirstStartFindsTheDemoListInTheFileMenu) {
    install();
    start();
    ASSERT_EQ(jukebox().RecentCount, 1);
    EXPECT_EQ(jukebox().RecentFiles[1], userCopy());
    EXPECT_EQ(program().obMain().DataFile().item(0)->text(), userCopy());
    EXPECT_TRUE(program().obMain().DataFile().item(0)->isEnabled());
    // It opens and plays the installed pieces; the user's copy takes the play position.
    jukebox().openRecent(0);
    EXPECT_EQ(jukebox().DataPath, userCopy());
    EXPECT_TRUE(jukebox().openFailure().isEmpty());
    EXPECT_EQ(jukebox().EntryCount, 2);
    jukebox().step();
    jukebox().ProgramEnd();
    EXPECT_EQ(readList(userCopy()),
              (QStringList{QStringLiteral("one.mid|一"), QStringLiteral("two.mid|")}));
}

TEST_F(FirstMinute, OnlyTheVeryFirstStartAndNeverOverAUsersFile) {
    install();
    // A user's own demo.obx in the data folder stays as it is.
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    writeList(QStringLiteral("data/demo.obx"), {{writeMidi(QStringLiteral("mine.mid"), 3000)}});
    start();
    EXPECT_EQ(readList(userCopy()), QStringList{QStringLiteral("mine.mid|")});
    jukebox().ProgramEnd();

    // Later starts keep the recent list as the user left it (here: emptied).
    QFile::remove(userCopy());
    ASSERT_TRUE(QFile(path(QStringLiteral("config/ORBELO.ENV"))).open(QIODevice::WriteOnly));
    program_.reset();
    start();
    EXPECT_EQ(jukebox().RecentCount, 0);
    EXPECT_FALSE(QFile::exists(userCopy()));
}

TEST_F(FirstMinute, WithoutAnInstalledDemoTheMenuIsEmptyAsBefore) {
    start();
    EXPECT_EQ(jukebox().RecentCount, 0);
    EXPECT_FALSE(QFile::exists(userCopy()));
}

} // namespace
} // namespace orbelo::app::test
