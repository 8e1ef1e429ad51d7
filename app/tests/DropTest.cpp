// Files from a file manager dropped on the real windows (simulated drags with the file
// manager's data), the lists of other players opened, and the tray icon's menu.

#include "DialogFixture.h"

#include "desktop/MidiArguments.h"
#include "dialogs/WorkProgress.h"
#include "jukebox/FileKinds.h"
#include "windows/TrayIcon.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/DTunestak.h"
#include "orbelo/component/Dispatch.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

namespace orbelo::app::test {
namespace {

using testing::clickItem;
using testing::listView;

const QString kSkipped3 = QStringLiteral("3 個のファイルは MIDI ではないため追加しませんでした");

class Drops : public DialogFixture {
public:
    // For the rows of the tables, which make their files.
    using AppFixture::path;
    using AppFixture::settle;
    using AppFixture::writeFile;
    using AppFixture::writeList;
    using AppFixture::writeMidi;

    // A drag of `files` from a file manager, let go at `pos` on `target`; whether the target
    // took it. The work the drop starts runs before this returns.
    bool drop(QWidget* target, const QStringList& files, QPoint pos = {5, 5}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls.append(QUrl::fromLocalFile(f));
        data.setUrls(urls);
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        settle();
        return dropped.isAccepted();
    }
    // The table's entries, "file|title" each.
    QStringList table() {
        QStringList out;
        for (qint16 i = 0; i < stak().GetSize(); ++i) {
            stak().GetInfo(i);
            const QString title = stak().FileTitle();
            stak().GetFile(i);
            out.append(stak().FileBase() + u'|' + title);
        }
        return out;
    }
    // A point in the upper half of item `index` of the entry list; below the items for -1.
    QPoint onItem(int index) {
        QAbstractItemView* view = listView(listControl());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (index < 0)
            return {5, view->viewport()->height() - 2};
        const QRect r = view->visualRect(view->model()->index(index, 0));
        return {r.left() + 5, r.top() + 1};
    }
};

// --- the list editor's entry list ----------------------------------------------------------

struct EditorDrop {
    const char* name;
    // Makes the files and gives what is dropped.
    std::function<QStringList(Drops&)> files;
    int onItem; // the item the files are let go on (its upper half); -1: below the items
    QStringList table;
    QStringList messages;
};

void PrintTo(const EditorDrop& c, std::ostream* os) {
    *os << c.name;
}

class EditorDrops : public Drops, public ::testing::WithParamInterface<EditorDrop> {};

TEST_P(EditorDrops, AddTheFilesWhereTheyAreLetGoAsAddDoes) {
    const EditorDrop& c = GetParam();
    openEditor({QStringLiteral("01.mid"), QStringLiteral("02.mid"), QStringLiteral("03.mid")});
    click(editor().AppAll());
    jukebox().ClearChanged();
    const QStringList files = c.files(*this);
    ASSERT_TRUE(editor().dropTarget());
    EXPECT_TRUE(drop(editor().dropTarget(), files, onItem(c.onItem)));
    EXPECT_EQ(table(), c.table);
    EXPECT_EQ(ui_.texts(), c.messages);
    // Item i is entry i; the list is changed and can be deleted from.
    EXPECT_EQ(listItems(), tableNames());
    EXPECT_EQ(jukebox().EntryCount, c.table.size());
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_TRUE(editor().DelAll()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorDrops,
    ::testing::Values(
        EditorDrop{"MidiFilesBeforeTheItem",
                   [](Drops& t) {
                       return QStringList{t.writeMidi(QStringLiteral("x.mid"), 1000),
                                          t.writeMidi(QStringLiteral("y.mid"), 1000)};
                   },
                   1,
                   {"01.mid|", "x.mid|", "y.mid|", "02.mid|", "03.mid|"},
                   {}},
        EditorDrop{"BelowTheItemsAtTheEnd",
                   [](Drops& t) { return QStringList{t.writeMidi(QStringLiteral("x.mid"), 1000)}; },
                   -1,
                   {"01.mid|", "02.mid|", "03.mid|", "x.mid|"},
                   {}},
        // A folder gives its MIDI files, by name (numbers as numbers), through its
        // subfolders; its other files are passed over without a word.
        EditorDrop{
            "FolderSortedByNameRecursively",
            [](Drops& t) {
                t.writeMidi(QStringLiteral("d/b.mid"), 1000);
                t.writeMidi(QStringLiteral("d/a10.mid"), 1000);
                t.writeMidi(QStringLiteral("d/a9.MID"), 1000);
                t.writeMidi(QStringLiteral("d/B2.mid"), 1000);
                t.writeMidi(QStringLiteral("d/sub/c.mid"), 1000);
                t.writeFile(QStringLiteral("d/cover.jpg"), "JFIF");
                return QStringList{t.path(QStringLiteral("d"))};
            },
            0,
            {"a9.MID|", "a10.mid|", "b.mid|", "B2.mid|", "c.mid|", "01.mid|", "02.mid|", "03.mid|"},
            {}},
        EditorDrop{"DataFileAddsItsEntriesWithTheirTitles",
                   [](Drops& t) {
                       return QStringList{
                           t.writeList(QStringLiteral("other.obx"),
                                       {{t.writeMidi(QStringLiteral("p.mid"), 1000),
                                         QStringLiteral("朝の曲"), 2},
                                        {t.writeMidi(QStringLiteral("q.mid"), 1000)}})};
                   },
                   2,
                   {"01.mid|", "02.mid|", "p.mid|朝の曲", "q.mid|", "03.mid|"},
                   {}},
        EditorDrop{"M3uListAddsItsEntriesWithTheirTitles",
                   [](Drops& t) {
                       t.writeMidi(QStringLiteral("m/x.mid"), 1000);
                       t.writeFile(QStringLiteral("m/notes.txt"), "text");
                       return QStringList{t.writeFile(
                           QStringLiteral("m/list.m3u8"),
                           "#EXTM3U\n#EXTINF:12,\xe5\xa4\x9c\xe3\x81\xae\xe6\x9b\xb2\nx.mid\n"
                           "notes.txt\n")};
                   },
                   -1,
                   {"01.mid|", "02.mid|", "03.mid|", "x.mid|夜の曲"},
                   {QStringLiteral("1 個のファイルは MIDI ではないため追加しませんでした")}},
        // Files that are no MIDI files are counted in one message.
        EditorDrop{"MixWithNonMidiFiles",
                   [](Drops& t) {
                       return QStringList{t.writeFile(QStringLiteral("a.txt"), "text"),
                                          t.writeMidi(QStringLiteral("x.mid"), 1000),
                                          t.writeFile(QStringLiteral("b.wav"), "RIFF....WAVE"),
                                          t.writeFile(QStringLiteral("c.jpg"), "JFIF")};
                   },
                   0,
                   {"x.mid|", "01.mid|", "02.mid|", "03.mid|"},
                   {kSkipped3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drops, AddingADropIsCancelledBetweenFilesAsAddIs) {
    class CancelAfter final : public WorkProgress {
    public:
        void begin(int total) override { total_ = total; }
        bool step(int done) override { return done < 2; }
        void end() override {}
        int total_ = 0;
    };
    openEditor({QStringLiteral("01.mid")});
    auto progress = std::make_unique<CancelAfter>();
    CancelAfter* work = progress.get();
    editor().setWorkProgress(std::move(progress));
    for (const char* name : {"d/a.mid", "d/b.mid", "d/c.mid", "d/e.mid"})
        writeMidi(QString::fromLatin1(name), 1000);
    EXPECT_TRUE(drop(editor().dropTarget(), {path(QStringLiteral("d"))}, onItem(-1)));
    EXPECT_EQ(work->total_, 4);
    EXPECT_EQ(table(), (QStringList{"a.mid|", "b.mid|"}));
    EXPECT_EQ(listItems(), tableNames());
}

// A play table control whose Insert fails the first `failures` times, as when memory runs out;
// every other call goes to the real control `real`, by DISPID.
class InsertFails final : public component::Control {
public:
    InsertFails(component::Control* real, int failures)
        : table_(forward(real, failures_)), real_(real), failures_(failures) {}
    const component::DispatchTable& dispatchTable() const override { return table_; }
    QString classId() const override { return real_->classId(); }
    QDialog* createAboutBox(QWidget* parent) override { return real_->createAboutBox(parent); }

private:
    static component::DispatchTable forward(component::Control* real, int& failures) {
        const component::DispatchTable& t = real->dispatchTable();
        std::vector<component::DispatchMember> members = t.members();
        for (component::DispatchMember& m : members) {
            const component::MemberCall call = m.call;
            const component::MemberPut put = m.put;
            const bool insert = m.dispid == component::dispid::tunestak::Insert;
            if (call)
                m.call = [real, call, insert, &failures](component::Control&,
                                                         const QVariantList& args) {
                    if (insert && failures > 0) {
                        --failures;
                        return QVariant::fromValue(qint16(-99));
                    }
                    return call(*real, args);
                };
            if (put)
                m.put = [real, put](component::Control&, const QVariantList& index,
                                    const QVariant& value) { put(*real, index, value); };
        }
        return {t.dispatchInterface(), t.eventInterface(), std::move(members)};
    }
    component::DispatchTable table_;
    component::Control* real_;
    int failures_;
};

TEST_F(Drops, AFailedMoveOfANewEntryLeavesTheUsersCutEntriesAsTheyWere) {
    openEditor({QStringLiteral("01.mid"), QStringLiteral("02.mid"), QStringLiteral("03.mid")});
    click(editor().AppAll());
    // The user cuts 02.mid; it waits to be pasted.
    clickItem(listControl(), 1);
    clickItem(listControl(), 1, Qt::RightButton, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(tableNames(), (QStringList{"01.mid", "03.mid"}));
    // A file dropped before the first item: its move from the end fails once.
    component::Control* real = stak().control();
    InsertFails failing(real, 1);
    stak().setControl(&failing);
    ui_.clear();
    EXPECT_TRUE(drop(editor().dropTarget(), {writeMidi(QStringLiteral("x.mid"), 1000)}, onItem(0)));
    stak().setControl(real);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("メモリ不足です")});
    EXPECT_EQ(tableNames(), (QStringList{"01.mid", "03.mid"}));
    EXPECT_EQ(listItems(), tableNames());
    // The next paste brings back what the user cut, and then nothing.
    ui_.clear();
    clickItem(listControl(), 0);
    clickItem(listControl(), 0, Qt::RightButton, Qt::ControlModifier);
    settle();
    EXPECT_EQ(tableNames(), (QStringList{"02.mid", "01.mid", "03.mid"}));
    clickItem(listControl(), 0, Qt::RightButton, Qt::ControlModifier);
    settle();
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("バッファが空です")});
}

// --- many files refused at once --------------------------------------------------------------

// Files whose paths are longer than a play list keeps: refused, each with its name, all in
// one message whichever way they come.
struct ManyRefused {
    const char* name;
    // Hands `files` to the program.
    std::function<void(Drops&, const QStringList& files)> add;
};

void PrintTo(const ManyRefused& c, std::ostream* os) {
    *os << c.name;
}

class LongPaths : public Drops {
protected:
    // `n` MIDI files in a folder deep enough that each path is over 255 bytes, and ok.mid.
    QStringList longFiles(int n) {
        QStringList files;
        const QString deep = QString(120, u'd') + u'/' + QString(120, u'e') + u'/';
        for (int i = 0; i < n; ++i)
            files.append(writeMidi(deep + QStringLiteral("song%1.mid").arg(i), 1000));
        return files;
    }
};

class ManyRefusedFiles : public LongPaths, public ::testing::WithParamInterface<ManyRefused> {};

TEST_P(ManyRefusedFiles, AreToldInOneMessage) {
    openEditor({QStringLiteral("01.mid")});
    ui_.clear();
    const QStringList files = longFiles(7);
    GetParam().add(*this, files);
    ASSERT_EQ(ui_.messages.size(), 1) << ui_.texts().join(u'\n').toStdString();
    const QString text = ui_.messages[0].text;
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("7 個のファイルを追加しませんでした。"));
    EXPECT_EQ(lines[2], QStringLiteral("パスが 255 バイトを超えています:"));
    // The first five by name (the middle of each long path left out), the rest counted.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(lines[3 + i].startsWith(QStringLiteral("  ") + files[0].left(20)))
            << lines[3 + i].toStdString();
        EXPECT_TRUE(lines[3 + i].endsWith(QStringLiteral("/song%1.mid").arg(i)))
            << lines[3 + i].toStdString();
    }
    EXPECT_EQ(lines[8], QStringLiteral("  ほか 2 個"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManyRefusedFiles,
    ::testing::Values(
        ManyRefused{"DroppedOnTheListEditor",
                    [](Drops& t, const QStringList& files) {
                        t.drop(t.editor().dropTarget(), files, t.onItem(-1));
                    }},
        ManyRefused{"AddedInTheListEditor",
                    [](Drops& t, const QStringList& files) {
                        t.editor().Dir1()->setPath(QFileInfo(files[0]).absolutePath());
                        t.settle();
                        t.click(t.editor().AppAll());
                    }},
        ManyRefused{"DroppedOnTheMainWindow",
                    [](Drops& t, const QStringList& files) {
                        t.jukebox().ClearChanged(); // the new list comes without a question
                        t.drop(&t.program().obMain(), files);
                    }},
        ManyRefused{"InAnM3uList",
                    [](Drops& t, const QStringList& files) {
                        QByteArray m3u;
                        for (const QString& f : files)
                            m3u += QFile::encodeName(f) + '\n';
                        t.jukebox().ClearChanged();
                        t.jukebox().openM3u(t.writeFile(QStringLiteral("long.m3u"), m3u));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// One file refused, and nothing else: the play table's own message, as for a single edit.
TEST_F(LongPaths, OneRefusedFileIsToldAsTheTableTellsIt) {
    openEditor({QStringLiteral("01.mid")});
    ui_.clear();
    drop(editor().dropTarget(), longFiles(1), onItem(-1));
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("パラメータに誤りがあります"));
    EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("ファイルテーブル"));
}

// Files added to a full list: one message says the list is full and names them.
TEST_F(Drops, FilesAddedToAFullListAreToldInOneMessage) {
    openEditor({QStringLiteral("01.mid"), QStringLiteral("02.mid"), QStringLiteral("03.mid")});
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(stak().AddFile(path(QStringLiteral("songs/01.mid")), 0, 0, 0), 0);
    ui_.clear();
    click(editor().AppAll());
    ASSERT_EQ(ui_.messages.size(), 1) << ui_.texts().join(u'\n').toStdString();
    EXPECT_EQ(
        ui_.messages[0].text,
        QStringLiteral(
            "3 個のファイルを追加しませんでした。\n\nリストがいっぱいです (32767 項目):\n  ") +
            path(QStringLiteral("songs/01.mid")) + QStringLiteral("\n  ") +
            path(QStringLiteral("songs/02.mid")) + QStringLiteral("\n  ") +
            path(QStringLiteral("songs/03.mid")));
}

TEST_F(Drops, TheEntryListTakesNoDragWithoutFiles) {
    openEditor({QStringLiteral("01.mid")});
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    QDragEnterEvent enter({5, 5}, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().dropTarget(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // A web address is no file either.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.mid"))});
    QDragEnterEvent enterWeb({5, 5}, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().dropTarget(), &enterWeb);
    EXPECT_FALSE(enterWeb.isAccepted());
}

// --- the main window -------------------------------------------------------------------------

TEST_F(Drops, MidiFilesAndFoldersOnTheMainWindowMakeANewListThatPlays) {
    const QString list =
        writeList(QStringLiteral("old.obx"), {{writeMidi(QStringLiteral("old.mid"), 5000)}});
    start(list);
    writeMidi(QStringLiteral("d/2.mid"), 5000);
    writeMidi(QStringLiteral("d/1.mid"), 5000);
    const QStringList files{writeMidi(QStringLiteral("x.mid"), 5000), path(QStringLiteral("d")),
                            writeFile(QStringLiteral("a.txt"), "text"),
                            writeFile(QStringLiteral("b.txt"), "text"),
                            writeFile(QStringLiteral("c.obx.bak"), "text")};
    EXPECT_TRUE(drop(&program().obMain(), files));
    EXPECT_EQ(table(), (QStringList{"x.mid|", "1.mid|", "2.mid|"}));
    EXPECT_TRUE(jukebox().DataPath.isEmpty()); // unnamed, as on the command line
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    EXPECT_EQ(ui_.texts(), QStringList{kSkipped3});
}

TEST_F(Drops, ADataFileOnTheMainWindowOpensAsFileOpenDoesQuestionIncluded) {
    start();
    jukebox().playNewList({writeMidi(QStringLiteral("new.mid"), 5000)}); // changed, unnamed
    jukebox().TableEdited = -1;
    const QString list =
        writeList(QStringLiteral("list.obx"),
                  {{writeMidi(QStringLiteral("a.mid"), 5000), QStringLiteral("A")}});
    // Cancel: nothing changes.
    ui_.answers = {MsgAnswer::Cancel};
    EXPECT_TRUE(drop(&program().obMain(), {writeFile(QStringLiteral("z.txt"), "t"), list}));
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("内容が変更されています")));
    EXPECT_EQ(table(), QStringList{"new.mid|"});
    // No: the list replaces the changed one unsaved.
    ui_.clear();
    ui_.answers = {MsgAnswer::No};
    EXPECT_TRUE(drop(&program().obMain(), {list}));
    EXPECT_EQ(table(), QStringList{"a.mid|A"});
    EXPECT_EQ(jukebox().DataPath, list);
    EXPECT_EQ(jukebox().transport(), Transport::Loaded);
    EXPECT_EQ(ui_.messages.size(), 1);
}

// --- the lists of other players ---------------------------------------------------------------

class OtherPlayersLists : public Drops {
protected:
    // An extended M3U list in "lists/" naming a file beside it, one in a subfolder of the
    // scratch folder by a relative path, one by its absolute path, and a web stream.
    QString writeM3u(const QString& name) {
        writeMidi(QStringLiteral("lists/near.mid"), 5000);
        writeMidi(QStringLiteral("music/far.mid"), 5000);
        const QByteArray text = "#EXTM3U\r\n#EXTINF:5,\xe8\xbf\x91\xe3\x81\x8f\r\nnear.mid\r\n"
                                "../music/far.mid\r\n#EXTINF:5,Absolute\r\n" +
                                QFile::encodeName(writeMidi(QStringLiteral("abs.mid"), 5000)) +
                                "\r\nhttp://radio.example/stream\r\n";
        return writeFile(QStringLiteral("lists/") + name, text);
    }
    void expectOpened() {
        EXPECT_EQ(table(), (QStringList{"near.mid|近く", "far.mid|", "abs.mid|Absolute"}));
        EXPECT_TRUE(jukebox().DataPath.isEmpty());
        EXPECT_EQ(jukebox().PlayIndex, 0); // loaded at its first entry, not playing
        EXPECT_EQ(jukebox().transport(), Transport::Loaded);
        // The stream is named: the list meant it, and it is not there.
        EXPECT_EQ(ui_.texts(),
                  QStringList{QStringLiteral("1 個のファイルを追加しませんでした。\n\n"
                                             "このコンピューターのファイルではありません:\n"
                                             "  http://radio.example/stream")});
    }
};

TEST_F(OtherPlayersLists, FileOpenTakesAnM3uList) {
    start();
    ui_.fileAnswers = {Chosen(writeM3u(QStringLiteral("a.m3u")))};
    program().obMain().FIleOpen_Click();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    EXPECT_TRUE(ui_.fileRequests[0].filter.contains(QStringLiteral("*.m3u8")));
    expectOpened();
}

TEST_F(OtherPlayersLists, ADropTakesAnM3uList) {
    start();
    EXPECT_TRUE(drop(&program().obMain(), {writeM3u(QStringLiteral("a.M3U8"))}));
    expectOpened();
}

TEST_F(OtherPlayersLists, TheDesktopsOpenWithAndTheCommandLineTakeAnM3uList) {
    start();
    OpenFiles(jukebox(), {writeM3u(QStringLiteral("a.m3u"))});
    expectOpened();
    // The command line: the program starts empty and opens the list.
    program_.reset();
    ui_.clear();
    ProgramEnvironment env;
    env.toolkit = &ui_;
    env.devices = devices_.get();
    env.clock = &clock_;
    env.frontOptions.player = seq::PlayerOptions{false, 0};
    env.configFolder = path(QStringLiteral("config"));
    env.stateFolder = path(QStringLiteral("state"));
    env.endProcess = [this] { ++ends_; };
    program_ = std::make_unique<Program>(env);
    const QString m3u = path(QStringLiteral("lists/a.m3u"));
    program_->StartUpWithFiles(m3u, {m3u});
    settle();
    expectOpened();
}

TEST_F(OtherPlayersLists, APlainM3uThatIsNoUtf8IsReadAsCp932) {
    start();
    writeMidi(QStringLiteral("lists/曲.mid"), 5000);
    // "#EXTINF:5,曲名" and "曲.mid" in CP932.
    const QString m3u =
        writeFile(QStringLiteral("lists/sjis.m3u"), "#EXTINF:5,\x8b\xc8\x96\xbc\n\x8b\xc8.mid\n");
    EXPECT_TRUE(jukebox().openM3u(m3u));
    EXPECT_EQ(table(), QStringList{"曲.mid|曲名"});
}

TEST_F(OtherPlayersLists, AListThatCannotBeReadLeavesTheListAsItWas) {
    const QString list =
        writeList(QStringLiteral("old.obx"), {{writeMidi(QStringLiteral("old.mid"), 5000)}});
    start(list);
    struct Case {
        const char* name;
        QByteArray text;
        QString message;
    } cases[] = {
        {"long.m3u", "a.mid\n" + QByteArray(70000, 'x') + "\n",
         QStringLiteral("プレイリスト long.m3u を読み込めませんでした。")},
        {"empty.m3u", "#EXTM3U\n",
         QStringLiteral("empty.m3u には演奏できる MIDI ファイルがありません。")},
        {"texts.m3u", "a.txt\nb.txt\nc.txt\n", kSkipped3},
    };
    writeFile(QStringLiteral("a.txt"), "a");
    writeFile(QStringLiteral("b.txt"), "b");
    writeFile(QStringLiteral("c.txt"), "c");
    for (const Case& c : cases) {
        ui_.clear();
        EXPECT_FALSE(jukebox().openM3u(writeFile(QString::fromLatin1(c.name), c.text))) << c.name;
        EXPECT_EQ(ui_.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(table(), QStringList{"old.mid|"}) << c.name;
        EXPECT_EQ(jukebox().DataPath, list) << c.name;
    }
}

// What no file here is named as: an entry with a NUL byte (cut there it would name another
// file) is left out, Windows' backslashes and file://localhost/ are read as meant, and every
// entry left out is named in the one message, whichever way the list comes.
TEST_F(OtherPlayersLists, EntriesLeftOutAreNamedInOneMessage) {
    writeMidi(QStringLiteral("lists/sub/a.mid"), 5000);
    writeMidi(QStringLiteral("lists/b.mid"), 5000);
    writeMidi(QStringLiteral("lists/e.mid"), 5000); // what the NUL would cut the entry to
    const QString folder = QFileInfo(path(QStringLiteral("lists"))).absoluteFilePath();
    const QByteArray nulEntry = "file://" + QFile::encodeName(folder) + "/e.mid%00.txt";
    const QString m3u =
        writeFile(QStringLiteral("lists/w.m3u"), "#EXTM3U\r\nsub\\a.mid\r\n" + nulEntry +
                                                     "\r\ngone.mid\r\n" + "file://localhost" +
                                                     QFile::encodeName(folder) + "/b.mid\r\n");
    const QString message =
        QStringLiteral("2 個のファイルを追加しませんでした。\n\n見つかりません:\n  ") + folder +
        QStringLiteral("/gone.mid\n\n名前に NUL 文字があります:\n  ") + QString::fromUtf8(nulEntry);
    start();
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"opened", [&] { jukebox().openM3u(m3u); }},
        {"dropped on the main window", [&] { drop(&program().obMain(), {m3u}); }},
        {"dropped on the list editor",
         [&] {
             program().obMain().FileCreate_Click();
             drop(editor().dropTarget(), {m3u}, onItem(-1));
         }},
    };
    for (const auto& [way, add] : ways) {
        ui_.clear();
        add();
        EXPECT_EQ(table(), (QStringList{"a.mid|", "b.mid|"})) << way;
        EXPECT_EQ(ui_.texts(), QStringList{message}) << way;
        settle();
        jukebox().ClearChanged(); // the next list comes without a question
    }
}

TEST_F(OtherPlayersLists, AListOfMoreEntriesThanAPlayListHoldsGivesItsFirstOnesAndSaysSo) {
    writeMidi(QStringLiteral("lists/a.mid"), 5000);
    QByteArray text;
    for (int i = 0; i < 32768; ++i)
        text += "a.mid\n";
    start();
    EXPECT_TRUE(jukebox().openM3u(writeFile(QStringLiteral("lists/big.m3u"), text)));
    EXPECT_EQ(stak().GetSize(), 32767);
    EXPECT_EQ(
        ui_.texts(),
        QStringList{QStringLiteral(
            "big.m3u には 32767 を超える項目があります。最初の 32767 項目だけを読み込みました。")});
}

// --- folders ---------------------------------------------------------------------------------

// A folder is looked through only as far as its budget, which hidden folders (a home's
// ".cache", ".git") do not spend: they are not walked at all.
TEST_F(Drops, AFoldersWalkReadsNoMoreThanItsBudgetAndSkipsHiddenFolders) {
    for (int i = 0; i < 30; ++i)
        writeMidi(QStringLiteral("home/.cache/c%1.mid").arg(i), 100);
    writeMidi(QStringLiteral("home/.hidden.mid"), 100);
    writeMidi(QStringLiteral("home/music/b.mid"), 100);
    writeMidi(QStringLiteral("home/music/a.mid"), 100);
    for (int i = 0; i < 50; ++i)
        writeMidi(QStringLiteral("home/zflat/f%1.mid").arg(i, 2, 10, QLatin1Char('0')), 100);
    const QString home = path(QStringLiteral("home"));
    const QString flat = path(QStringLiteral("home/zflat"));
    // home, music, zflat: 2 + 2 + 10 entries read; the flat folder's first 10, sorted.
    const QStringList found = MidiFilesInFolder(home, 1000, 14);
    ASSERT_EQ(found.size(), 12);
    EXPECT_EQ(found.mid(0, 2), (QStringList{home + "/music/a.mid", home + "/music/b.mid"}));
    QStringList fromFlat = found.mid(2);
    for (const QString& f : fromFlat)
        EXPECT_TRUE(f.startsWith(flat + "/f")) << f.toStdString();
    QStringList sorted = fromFlat;
    sorted.sort();
    EXPECT_EQ(fromFlat, sorted);
    // With no budget to spare the flat folder gives none; the hidden ones never count.
    EXPECT_EQ(MidiFilesInFolder(home, 1000, 4).size(), 2);
    EXPECT_EQ(MidiFilesInFolder(home, 1000).size(), 52);
    // A hidden folder dropped itself is walked: the user chose it.
    EXPECT_EQ(MidiFilesInFolder(path(QStringLiteral("home/.cache")), 1000).size(), 30);
    // The limit of files still holds.
    EXPECT_EQ(MidiFilesInFolder(home, 3),
              (QStringList{home + "/music/a.mid", home + "/music/b.mid", flat + "/f00.mid"}));
}

// --- the tray icon ---------------------------------------------------------------------------

class Tray : public Drops {
protected:
    void SetUp() override {
        Drops::SetUp();
        start(
            writeList(QStringLiteral("list.obx"), {{writeMidi(QStringLiteral("p0.mid"), 60000)},
                                                   {writeMidi(QStringLiteral("p1.mid"), 60000)},
                                                   {writeMidi(QStringLiteral("p2.mid"), 60000)}}));
        program().obMain().show();
    }
    TrayIcon& tray() { return program().trayIcon(); }
    // The menu as the desktop opens it, then the item.
    void choose(QAction* item) {
        emit tray().menu()->aboutToShow();
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        item->trigger();
        settle();
    }
};

TEST_F(Tray, TheMenuPlaysPausesAndMovesThroughTheList) {
    emit tray().menu()->aboutToShow();
    EXPECT_TRUE(tray().PlayItem->isEnabled());
    EXPECT_FALSE(tray().PauseItem->isEnabled());
    choose(tray().PlayItem);
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    EXPECT_FALSE(tray().PlayItem->isEnabled());
    choose(tray().PauseItem);
    EXPECT_EQ(jukebox().transport(), Transport::Paused);
    const qint16 first = jukebox().PlayIndex;
    choose(tray().NextItem);
    EXPECT_EQ(jukebox().PlayIndex, (first + 1) % 3);
    choose(tray().PrevItem);
    EXPECT_EQ(jukebox().PlayIndex, first);
    // Show and hide the main window; end the program.
    EXPECT_EQ(tray().ShowItem->text(), QStringLiteral("ウィンドウを隠す"));
    choose(tray().ShowItem);
    EXPECT_FALSE(program().obMain().isVisible());
    EXPECT_EQ(tray().ShowItem->text(), QStringLiteral("ウィンドウを表示"));
    choose(tray().ShowItem);
    EXPECT_TRUE(program().obMain().isVisible());
    choose(tray().EndItem);
    EXPECT_TRUE(jukebox().hasEnded());
}

TEST_F(Tray, ClosingTheWindowHidesItWhileTheIconIsInTheTray) {
    tray().setTrayAvailable([] { return true; });
    EXPECT_FALSE(tray().isShown()); // off by default
    program().obMain().TrayIconItem->trigger();
    EXPECT_TRUE(jukebox().trayIcon());
    EXPECT_TRUE(program().obMain().TrayIconItem->isChecked());
    EXPECT_TRUE(tray().isShown());
    QFile conf(path(QStringLiteral("config/orbelo32.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("tray=1"));
    jukebox().play();
    program().obMain().close();
    EXPECT_FALSE(program().obMain().isVisible());
    EXPECT_FALSE(jukebox().hasEnded());
    EXPECT_EQ(jukebox().transport(), Transport::Playing);
    // A desktop without a tray: closing ends the program as it always did.
    program().obMain().show();
    tray().setTrayAvailable([] { return false; });
    EXPECT_FALSE(tray().isShown());
    program().obMain().close();
    EXPECT_TRUE(jukebox().hasEnded());
}

} // namespace
} // namespace orbelo::app::test
