// What desktop players give their users and the jukebox gives too: reopening a list inside
// the piece it was closed in.

#include "AppFixture.h"

#include "jukebox/Jukebox.h"
#include "windows/OBMain.h"

#include <QAction>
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

} // namespace
} // namespace orbelo::app::test
