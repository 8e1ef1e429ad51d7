#pragma once
// The program with its list editor open on a scratch folder of MIDI files, and a model of
// what the entry list and the play table must hold, to compare after every user step.

#include "AppFixture.h"
#include "DialogTestSupport.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "windows/OBMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orbelo::app::test {

class DialogFixture : public AppFixture {
protected:
    // Writes the song files, starts the program and opens the list editor on the songs
    // folder with a new list (the File menu's New).
    void openEditor(const QStringList& songs) {
        for (const QString& name : songs)
            writeMidi(QStringLiteral("songs/") + name, 1000);
        writeFile(QStringLiteral("songs/readme.txt"), "not a song");
        start();
        program().obMain().FileCreate_Click();
        editor().Dir1()->setPath(path(QStringLiteral("songs")));
        settle();
    }

public:
    // Also used by the rows of table-driven tests.
    FileApp& editor() { return program().fileApp(); }
    Propaty& entryDialog() { return program().propaty(); }
    OBOption& options() { return program().obOption(); }
    TunestakCalls& stak() { return jukebox().Stak(); }
    RowluxCalls& list() { return editor().SelList(); }
    component::Control* listControl() { return editor().selListControl(); }

    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // File names of the play table's entries, in order.
    QStringList tableNames() {
        QStringList out;
        const qint16 n = stak().GetSize();
        for (qint16 i = 0; i < n; ++i) {
            EXPECT_EQ(stak().GetFile(i), 0);
            out << stak().FileBase();
        }
        return out;
    }
    QStringList listItems() {
        QStringList out;
        const int n = list().ListCount();
        for (int i = 0; i < n; ++i)
            out << list().List(qint16(i));
        return out;
    }
};

} // namespace orbelo::app::test
