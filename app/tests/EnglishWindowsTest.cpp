// Every window, menu and message of the program in English: the windows are made after the
// English translation is installed, every visible text is read back (widget texts, titles,
// tool tips, accessible names, actions, menus, the help page) and none may hold Japanese.
// The data the test gives the program (file names, titles) is ASCII, so any Japanese found
// is a text of the program left untranslated. Screenshots go to build/screenshots/en-*.png.

#include "AppFixture.h"

#include "dialogs/FileApp.h"
#include "dialogs/OBOption.h"
#include "dialogs/Propaty.h"
#include "i18n/Language.h"
#include "startup/CommandLine.h"
#include "startup/Program.h"
#include "toolkit/TransportBar.h"
#include "windows/HelpViewer.h"
#include "windows/OBMain.h"
#include "windows/ORBVersion.h"
#include "windows/VolumeWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

// Kana (full and half width), CJK ideographs, CJK punctuation and full-width forms.
bool HasJapanese(const QString& text) {
    // Static, so the pattern is compiled once for all calls. One character in any of the ranges
    // makes contains() true. The last range also covers the full-width forms of ASCII letters and
    // digits, so a full-width "A" counts as Japanese here.
    static const QRegularExpression jp(QStringLiteral(
        "[\\x{3000}-\\x{30FF}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(jp);
}

// Every text a user can see on `root` and its children, each with where it was found.
QStringList JapaneseTexts(QWidget* root) {
    QStringList found;
    // Only texts that hold Japanese are recorded, each as class name, object name, the property
    // read and the text, e.g. QLabel title (text): "…". An empty result means every scanned text
    // passed, and a failure names where each bad text sits.
    auto check = [&found](const QObject* o, const char* what, const QString& text) {
        if (HasJapanese(text))
            found << QStringLiteral("%1 %2 (%3): \"%4\"")
                         .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName(),
                              QString::fromLatin1(what), text);
    };
    // findChildren searches all descendants but leaves out root itself. Prepending root puts the
    // window's own title, tips and actions through the same checks.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        check(w, "windowTitle", w->windowTitle());
        check(w, "toolTip", w->toolTip());
        check(w, "statusTip", w->statusTip());
        check(w, "whatsThis", w->whatsThis());
        check(w, "accessibleName", w->accessibleName());
        check(w, "accessibleDescription", w->accessibleDescription());
        // The casts are separate ifs, not else-ifs, so a widget of several kinds gets every check
        // that applies to it. The texts common to all widgets are read above, whatever the kind.
        if (auto* l = qobject_cast<QLabel*>(w))
            check(w, "text", l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check(w, "text", b->text());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            check(w, "text", e->text());
            check(w, "placeholder", e->placeholderText());
        }
        if (auto* g = qobject_cast<QGroupBox*>(w))
            check(w, "title", g->title());
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Every item is read, not only the current one, so choices the user has not picked are
            // checked too.
            for (int i = 0; i < c->count(); ++i)
                check(w, "item", c->itemText(i));
        }
        if (auto* m = qobject_cast<QMenu*>(w))
            check(w, "title", m->title());
        // For the help page both the rendered plain text and the document's title are read, so the
        // help's contents go through the same scan as the widgets.
        if (auto* t = qobject_cast<QTextBrowser*>(w)) {
            check(w, "page", t->toPlainText());
            check(w, "documentTitle", t->documentTitle());
        }
        // Actions added to this widget are read through it even when another object owns them;
        // this is how a menu's entries are reached.
        for (QAction* a : w->actions()) {
            check(a, "text", a->text());
            check(a, "iconText", a->iconText());
            check(a, "toolTip", a->toolTip());
            check(a, "statusTip", a->statusTip());
        }
    }
    // Actions parented under root but never added to a widget are read here as well. An action
    // found both ways is reported twice, which only lengthens the failure message.
    for (QAction* a : root->findChildren<QAction*>()) {
        check(a, "text", a->text());
        check(a, "toolTip", a->toolTip());
    }
    return found;
}

// mkpath also succeeds when the folder already exists. The macro is a string literal, so it joins
// "/en-" at compile time: name "OBMain" gives …/en-OBMain.png. A failed save is only an EXPECT, so
// the test's text checks still run.
void SaveShot(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(ORBELO_SCREENSHOTS));
    const QString file = QStringLiteral(ORBELO_SCREENSHOTS "/en-") + name + QStringLiteral(".png");
    EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
}

class EnglishWindows : public AppFixture {
protected:
    // The extra translations folder must be set before SetLanguage, which looks there for the
    // English file. The ASSERTs end the test at once if English did not load, so no scan runs
    // against the Japanese texts.
    void SetUp() override {
        AppFixture::SetUp();
        SetExtraTranslationsFolder(QStringLiteral(ORBELO_TRANSLATIONS_DIR));
        ASSERT_TRUE(SetLanguage(Language::English)) << "orbelo32_en.qm not found";
        ASSERT_EQ(CurrentLanguage(), Language::English);
    }
    // Japanese is set back after the fixture's own teardown, so the tests that follow, which
    // compare Japanese texts, do not run in English.
    void TearDown() override {
        AppFixture::TearDown();
        SetLanguage(Language::Japanese);
    }

    // A list of three short pieces with ASCII names and titles, loaded.
    void startOnList() {
        // Three entries, one with no title. Every name and title is ASCII, so any Japanese the
        // scan finds comes from the program.
        const QString list = writeList(
            QStringLiteral("music/evening.obx"),
            {{writeMidi(QStringLiteral("music/minuet.mid"), 3000), QStringLiteral("Minuet"), 1, 1},
             {writeMidi(QStringLiteral("music/gavotte.mid"), 2000), QString(), 2, 0},
             {writeMidi(QStringLiteral("music/sarabande.mid"), 2000), QStringLiteral("Sarabande"),
              0, 2}});
        start(list);
    }

    // Each offending text goes on its own line of the failure message.
    void expectEnglish(QWidget* w) {
        const QStringList found = JapaneseTexts(w);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    }
};

TEST_F(EnglishWindows, MainWindowAndItsMenus) {
    startOnList();
    OBMain& w = program().obMain();
    // Exact texts of a few menu items are compared first. A translation that loads but is not
    // applied to the menus then fails with a plain comparison before the scan runs.
    EXPECT_EQ(w.file->title(), QStringLiteral("&File"));
    EXPECT_EQ(w.FileCreate->text(), QStringLiteral("&New"));
    EXPECT_EQ(w.Version->text(), QStringLiteral("Version"));
    // The caption starts with the program's name and an opening bracket; the list name that
    // follows inside the bracket is not checked here.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Orbelo32 [")))
        << w.windowTitle().toStdString();
    // Titles shown, a piece playing: every label, button and menu of the window.
    w.DispTitle->trigger();
    // Showing the window and playing for a simulated second brings up the texts that appear only
    // while a piece plays. settle runs the pending events so those texts are in place before the
    // scan.
    w.show();
    w.MMControl1->click(TransportBar::Play);
    advance(1000);
    settle();
    expectEnglish(&w);
    // Each menu is scanned again on its own, so its texts are reported in a failure message
    // separate from the window's.
    for (QMenu* m : w.menuBar()->findChildren<QMenu*>())
        expectEnglish(m);
    SaveShot(&w, QStringLiteral("OBMain"));
    w.hide();
}

// With no list loaded, the caption holds the English name for a new list.
TEST_F(EnglishWindows, NewListCaption) {
    start();
    EXPECT_EQ(program().obMain().windowTitle(), QStringLiteral("Orbelo32 [New List]"));
}

TEST_F(EnglishWindows, EveryDialog) {
    startOnList();
    OBMain& w = program().obMain();

    // Each dialog is opened the way the user opens it. settle then lets it show before its
    // visibility and texts are checked.
    w.FileEdit_Click();
    FileApp& editor = program().fileApp();
    settle();
    EXPECT_TRUE(editor.isVisible());
    expectEnglish(&editor);
    SaveShot(&editor, QStringLiteral("FileApp"));

    // An item must be current before the double click: without one the handler reports a bad index
    // and opens no dialog, as DoubleClickWithoutACurrentItemReportsABadIndex shows.
    editor.SelectEntry(0);
    editor.SelList_DblClick();
    Propaty& entry = program().propaty();
    settle();
    EXPECT_TRUE(entry.isVisible());
    expectEnglish(&entry);
    SaveShot(&entry, QStringLiteral("Propaty"));
    entry.hide();
    editor.hide();

    w.IDC_PARAM->trigger();
    OBOption& options = program().obOption();
    settle();
    EXPECT_TRUE(options.isVisible());
    expectEnglish(&options);
    SaveShot(&options, QStringLiteral("OBOption"));
    options.hide();

    w.Version->trigger();
    ORBVersion& version = program().orbVersion();
    settle();
    EXPECT_EQ(version.windowTitle(), QStringLiteral("Version"));
    expectEnglish(&version);
    SaveShot(&version, QStringLiteral("ORBVersion"));
    version.hide();
}

TEST_F(EnglishWindows, HelpOpensTheEnglishContents) {
    start();
    // The contents page is picked by language. The source must end in the en folder's index page,
    // and the page must hold the English heading text.
    program().obMain().HelpMokuji->trigger();
    HelpViewer& h = program().helpViewer();
    settle();
    ASSERT_TRUE(h.isVisible());
    EXPECT_TRUE(h.browser()->source().toString().endsWith(QStringLiteral("/en/index.html")))
        << h.browser()->source().toString().toStdString();
    EXPECT_TRUE(h.browser()->toPlainText().contains(QStringLiteral("Contents")));
    expectEnglish(&h);
    SaveShot(&h, QStringLiteral("HelpViewer"));
    h.hide();
}

TEST_F(EnglishWindows, Messages) {
    // Naming a mixer in the settings makes Volume_Click try to start it. With startSucceeds set
    // false below, that start fails and its error message is recorded.
    writeFile(QStringLiteral("config/orbelo32.conf"), "mixer=orbelo-test-mixer\n");
    startOnList();
    OBMain& w = program().obMain();
    // Messages from loading the list are dropped, so the count below comes from these steps only.
    ui_.clear();
    // The ends of the list, both ways.
    w.MMControl1_BackClick(0);
    // After going back from the first entry, three steps forward on a three-entry list pass the
    // last one. That step gives the end-of-list text checked at the bottom.
    for (int i = 0; i < 3; ++i)
        w.MMControl1_StepClick(0);
    // A mixer that cannot be started.
    ui_.startSucceeds = false;
    w.Volume_Click();
    // A changed list, then a new one: the save question.
    w.RANDAM->trigger();
    // Answers are queued before the call that asks for them; Cancel answers the save question that
    // the changed list raises.
    ui_.answers.push_back(MsgAnswer::Cancel);
    w.FileCreate_Click();
    // A file that is not a list.
    QString notAList = writeFile(QStringLiteral("notes.txt"), "plain text, not a play list");
    // No answers the question this load asks.
    ui_.answers.push_back(MsgAnswer::No);
    w.FileLoadFunc(notAList);
    // Every error text of the play table.
    for (qint16 code :
         {-1, -2, -5, -10, -11, -20, -30, -31, -32, -33, -34, -41, -42, -43, -44, -99, -7})
        jukebox().ShowTableError(code);
    // The seventeen table errors alone are fewer than 20, so at least three of the earlier steps
    // must have shown a message. Code -7 is among them and must give the generic text checked
    // last.
    ASSERT_GE(ui_.messages.size(), 20);
    // Both the text and the caption of every recorded message are checked, since a caption can
    // stay untranslated while its text is translated.
    for (const RecordedMessage& m : ui_.messages) {
        EXPECT_FALSE(HasJapanese(m.text)) << m.text.toStdString();
        EXPECT_FALSE(HasJapanese(m.caption)) << m.caption.toStdString();
    }
    EXPECT_TRUE(ui_.texts().contains(QStringLiteral("Played to the end of the list.")))
        << ui_.texts().join(u'\n').toStdString();
    EXPECT_TRUE(ui_.texts().contains(QStringLiteral("Unknown error [CODE=-7]")));
}

TEST_F(EnglishWindows, VolumeWindow) {
    start();
    VolumeWindow& v = program().volumeWindow();
    // The volume window is shown directly, without a mixer, so only its texts are checked here.
    v.show();
    settle();
    expectEnglish(&v);
    SaveShot(&v, QStringLiteral("VolumeWindow"));
    v.hide();
}

TEST_F(EnglishWindows, CommandLineTexts) {
    // No program is started: the help text and the parser's error are plain strings built without
    // any window.
    EXPECT_FALSE(HasJapanese(HelpText())) << HelpText().toStdString();
    EXPECT_TRUE(HelpText().startsWith(QStringLiteral("Usage: orbelo32")));
    const CommandLine bad = ParseCommandLine({QStringLiteral("--loud")});
    EXPECT_EQ(bad.error, QStringLiteral("unknown option --loud"));
}

// The scan itself: in Japanese it finds the main window's menus, the dialogs' captions and the
// help page, so an empty result in English means something.
class JapaneseScan : public AppFixture {};

// This fixture does not set a language, so the test sets Japanese itself. The scan reads texts
// whether or not a window is shown, so the dialogs are scanned unopened. The help page has to be
// opened to load its page.
TEST_F(JapaneseScan, FindsTheJapaneseTexts) {
    SetLanguage(Language::Japanese);
    start();
    const QString all = JapaneseTexts(&program().obMain()).join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("ﾌｧｲﾙ(&F)"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("新規作成(&N)")));
    // The property name in the results shows that the main window's own title is caught too.
    EXPECT_TRUE(all.contains(QStringLiteral("windowTitle")));
    EXPECT_FALSE(JapaneseTexts(&program().fileApp()).isEmpty());
    EXPECT_FALSE(JapaneseTexts(&program().propaty()).isEmpty());
    EXPECT_FALSE(JapaneseTexts(&program().obOption()).isEmpty());
    program().obMain().HelpMokuji->trigger();
    EXPECT_FALSE(JapaneseTexts(&program().helpViewer()).isEmpty());
    program().helpViewer().hide();
}

// Every text of the translation file is translated: nothing unfinished, nothing empty.
TEST(EnglishTranslationFile, EveryTextIsTranslated) {
    // The translation source file is read as XML. The last context name and source text seen are
    // kept, so a bad translation is reported with both.
    QFile f(QStringLiteral(ORBELO_TS_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString context, source;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            ++messages;
            // Qt Linguist marks unfinished, vanished and obsolete messages with a type attribute,
            // and a finished message has none. So only an empty type with a non-empty text passes.
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            const QString text = xml.readElementText();
            EXPECT_TRUE(type.isEmpty() && !text.isEmpty())
                << context.toStdString() << ": " << source.toStdString() << " ("
                << type.toStdString() << ")";
            EXPECT_FALSE(HasJapanese(text)) << context.toStdString() << ": " << text.toStdString();
        }
    }
    // A malformed file ends the loop early with an error, which this reports. The count below
    // guards against an empty or cut-short file.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 50);
}

// The English help is a full set: a page for every Japanese page, with the same anchors, and
// no Japanese left in it.
TEST(EnglishHelpPages, MatchTheJapanesePages) {
    const QDir ja(QStringLiteral(ORBELO_HELP_DIR));
    const QDir en(QStringLiteral(ORBELO_HELP_DIR "/en"));
    // entryList sorts by name, so the two lists compare equal only when they hold the same page
    // names.
    const QStringList pages = ja.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(en.entryList({QStringLiteral("*.html")}, QDir::Files), pages);
    // Anchors are captured in the order they appear, so an English page must have the same names
    // in the same order.
    static const QRegularExpression anchor(QStringLiteral("name=\"([^\"]+)\""));
    auto anchors = [](const QString& file) {
        QFile f(file);
        // A page that will not open is reported here and gives empty text and no anchors, so the
        // comparisons below also fail for it.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        QStringList out;
        for (const auto& m : anchor.globalMatch(text))
            out << m.captured(1);
        return std::make_pair(text, out);
    };
    for (const QString& page : pages) {
        const auto [jaText, jaAnchors] = anchors(ja.filePath(page));
        const auto [enText, enAnchors] = anchors(en.filePath(page));
        EXPECT_EQ(enAnchors, jaAnchors) << page.toStdString();
        EXPECT_FALSE(HasJapanese(enText)) << page.toStdString();
        EXPECT_TRUE(enText.contains(QStringLiteral("<html lang=\"en\">"))) << page.toStdString();
    }
}

} // namespace
} // namespace orbelo::app::test
