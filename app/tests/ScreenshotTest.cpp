// Pictures of the main window (stopped and playing, with a Japanese title) and of the
// version dialog, saved under build/screenshots/ for a person to look at; the test checks
// what can be checked in the pixels: the time display's green on black.

#include "AppFixture.h"

#include "toolkit/TransportBar.h"
#include "windows/HelpViewer.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

QString save(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ORBELO_SCREENSHOTS));
    const QString file = QStringLiteral(ORBELO_SCREENSHOTS "/") + name;
    EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    return file;
}

class Screenshots : public AppFixture {};

TEST_F(Screenshots, MainWindowStoppedAndPlaying) {
    const QString list =
        writeList(QStringLiteral("曲集.obx"), {{writeMidi(QStringLiteral("gymnopedie.mid"), 185000),
                                                QStringLiteral("ジムノペディ 第1番"), 1, 0},
                                               {writeMidi(QStringLiteral("invention.mid"), 60000),
                                                QStringLiteral("インヴェンション"), 2, 0}});
    start(list);
    OBMain& w = program().obMain();
    w.DispTitle->trigger();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("ジムノペディ 第1番"));
    w.show();
    settle();
    const QImage stopped = QImage(save(&w, QStringLiteral("OBMain-stopped.png")));
    ASSERT_FALSE(stopped.isNull());
    // The time display: green text on black.
    const QRect t = w.TimmerCount->geometry().translated(w.centralWidget()->pos());
    bool green = false;
    for (int x = t.left() + 2; x < t.right() - 2; ++x) {
        const QColor c = stopped.pixelColor(x, t.center().y());
        if (c.green() > 150 && c.red() < 100 && c.blue() < 100)
            green = true;
    }
    EXPECT_TRUE(green);
    EXPECT_EQ(stopped.pixelColor(t.left() + 3, t.top() + 3), QColor(Qt::black));

    w.MMControl1->click(TransportBar::Play);
    advance(2000);
    EXPECT_EQ(w.TimmerCount->text(), QStringLiteral("03 : 03"));
    save(&w, QStringLiteral("OBMain-playing.png"));
    w.hide();
}

TEST_F(Screenshots, VersionDialog) {
    start();
    program().obMain().Version->trigger();
    ORBVersion& v = program().orbVersion();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("バージョン"));
    EXPECT_EQ(v.Label1->text(), QStringLiteral("Orbelo32 Ver 0.90"));
    settle();
    const QImage shot(save(&v, QStringLiteral("ORBVersion.png")));
    ASSERT_FALSE(shot.isNull());
    // The program's icon is drawn in its box: more than the dialog's own colour there.
    const QRect icon(v.Picture1->mapTo(&v, QPoint(0, 0)), v.Picture1->size());
    const QColor back = v.palette().color(QPalette::Window);
    int painted = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            painted += shot.pixelColor(x, y) != back ? 1 : 0;
    EXPECT_GT(painted, icon.width() * icon.height() / 4);
    v.Command1->click();
    EXPECT_FALSE(v.isVisible());
}

TEST_F(Screenshots, HelpShowsItsContentsPage) {
    start();
    program().obMain().HelpMokuji->trigger();
    HelpViewer& h = program().helpViewer();
    EXPECT_TRUE(h.isVisible());
    // The pages of the source tree: the contents page, with its heading.
    EXPECT_EQ(h.folder(), QStringLiteral(ORBELO_HELP_DIR));
    EXPECT_TRUE(h.browser()->source().toString().endsWith(QStringLiteral("index.html")));
    EXPECT_TRUE(h.browser()->toPlainText().contains(QStringLiteral("Orbelo32 ヘルプ 目次")));
    settle();
    save(&h, QStringLiteral("HelpViewer.png"));
    jukebox().ProgramEnd();
    EXPECT_FALSE(h.isVisible());
}

} // namespace
} // namespace orbelo::app::test
