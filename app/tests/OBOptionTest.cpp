// The options dialog as a user meets it: what an activation shows, the handler chains of its
// check boxes, number boxes and arrows (values, focus), OK, Cancel and the frame.

#include "DialogFixture.h"

namespace orbelo::app::test {
namespace {

using testing::clickArrow;

// Tests the options dialog as a user works it. SetUp opens the list editor on four songs, adds
// them all, gives them groups and priorities with SetInfo, and closes the editor. Each test may
// preset jukebox fields, then calls open(), which runs the main window's play-settings handler,
// activates the dialog and settles events. The tests click check boxes, type text key by key into
// the focused widget or paste whole texts, and press slider arrows. They check the jukebox fields,
// sliders, focus, the main window's menu checks and the play table's FileMode bits after OK,
// Cancel or closing the frame.
const QStringList kSongs = {QStringLiteral("a.mid"), QStringLiteral("b.mid"),
                            QStringLiteral("c.mid"), QStringLiteral("d.mid")};

class OBOptionTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        openEditor(kSongs);
        click(editor().AppAll());
        // Groups 0, 1, 3, 1; priorities 0, 5, 2, 9.
        ASSERT_EQ(stak().SetInfo(1, 0, 5, 1), 0);
        ASSERT_EQ(stak().SetInfo(2, 0, 2, 3), 0);
        ASSERT_EQ(stak().SetInfo(3, 0, 9, 1), 0);
        click(editor().EndButt());
    }
    // The main window's "演奏設定".
    void open() {
        program().obMain().IDC_PARAM_Click();
        // Making the dialog the active window lets focus and typed keys reach its widgets.
        QApplication::setActiveWindow(&options());
        settle();
        ASSERT_TRUE(options().isVisible());
    }
    // Keys go where the focus is, as a keyboard's do.
    static void type(const QString& text) {
        // The focus is read again for every character, so a handler that moves focus after the
        // first key sends the rest elsewhere.
        for (QChar c : text)
            testing::typeText(QApplication::focusWidget(), QString(c));
    }
    static void paste(QLineEdit* box, const QString& text) {
        // Selecting all and then inserting replaces the whole text in one edit.
        box->selectAll();
        box->insert(text);
    }
};

TEST_F(OBOptionTest, ActivationShowsTheSharedState) {
    // Random, repeat and priority on, group off; the number boxes follow their modes, so GroupNum
    // is disabled and PriNum enabled.
    jukebox().RandomMode = -1;
    jukebox().RepeatMode = -1;
    jukebox().GroupMode = 0;
    jukebox().PriorityMode = -1;
    jukebox().GroupNumber = 4;
    jukebox().PriorityNumber = 9;
    open();
    EXPECT_TRUE(options().PlayRandam()->isChecked());
    EXPECT_TRUE(options().PlayRepeat()->isChecked());
    EXPECT_FALSE(options().PlayGroup()->isChecked());
    EXPECT_TRUE(options().PlayPriority()->isChecked());
    EXPECT_FALSE(options().GroupNum()->isEnabled());
    EXPECT_TRUE(options().PriNum()->isEnabled());
    EXPECT_EQ(options().GroupNum()->text(), QStringLiteral("4"));
    EXPECT_EQ(options().PriNum()->text(), QStringLiteral("9"));
    EXPECT_EQ(options().GrpSlider()->value(), 4);
    EXPECT_EQ(options().PriSlider()->value(), 9);
    EXPECT_EQ(jukebox().DataChanged, 1); // the activation changed the boxes
}

TEST_F(OBOptionTest, RandomAndRepeatReachTheMenuAtOnceAndCancelKeepsThem) {
    open();
    // Clearing first makes DataChanged count only the clicks below.
    jukebox().ClearChanged();
    click(options().PlayRandam());
    EXPECT_TRUE(program().obMain().RANDAM->isChecked());
    EXPECT_NE(jukebox().RandomMode, 0);
    EXPECT_EQ(jukebox().DataChanged, 1);
    click(options().PlayRepeat());
    EXPECT_TRUE(program().obMain().REPEAT->isChecked());
    // Command2 closes the dialog; random and repeat stay, but bit 16 of FileMode shows the play
    // table got no new mode.
    click(options().Command2());
    EXPECT_FALSE(options().isVisible());
    EXPECT_NE(jukebox().RandomMode, 0);
    EXPECT_NE(jukebox().RepeatMode, 0);
    EXPECT_TRUE(program().obMain().RANDAM->isChecked());
    EXPECT_EQ(stak().FileMode() & 16, 0); // the play table has not been told
    open();
    click(options().PlayRandam());
    EXPECT_FALSE(program().obMain().RANDAM->isChecked());
    EXPECT_EQ(jukebox().RandomMode, 0);
}

TEST_F(OBOptionTest, GroupArrowMovesTheNumberAndTheFocusToTheGroupBox) {
    jukebox().GroupNumber = 5;
    open();
    // The up arrow moves 5 to 6 in the box and the jukebox, and puts the focus on the group check
    // box.
    clickArrow(options().GrpSlider(), true);
    EXPECT_EQ(options().GroupNum()->text(), QStringLiteral("6"));
    EXPECT_EQ(jukebox().GroupNumber, 6);
    EXPECT_EQ(QApplication::focusWidget(), options().PlayGroup());
}

TEST_F(OBOptionTest, PriorityArrowMovesTheNumber) {
    jukebox().PriorityNumber = 5;
    jukebox().PriorityMode = -1;
    open();
    // The down arrow moves 5 to 4.
    clickArrow(options().PriSlider(), false);
    EXPECT_EQ(options().PriNum()->text(), QStringLiteral("4"));
    EXPECT_EQ(jukebox().PriorityNumber, 4);
}

TEST_F(OBOptionTest, TypingIntoThePriorityBoxStopsAfterTheFirstKeystroke) {
    jukebox().PriorityMode = -1;
    open();
    options().PriNum()->setFocus();
    options().PriNum()->selectAll();
    // "1" sets the number and moves the focus to the check box, so "2" never reaches the box,
    // which keeps "1".
    type(QStringLiteral("12"));
    EXPECT_EQ(jukebox().PriorityNumber, 1);
    EXPECT_EQ(options().PriNum()->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), options().PlayPriority());
    EXPECT_EQ(options().PriSlider()->value(), 1);
}

TEST_F(OBOptionTest, TypingIntoTheGroupBoxMovesTheFocusOnceTheNumberChanges) {
    jukebox().GroupMode = -1;
    open();
    options().GroupNum()->setFocus();
    options().GroupNum()->selectAll();
    // A single key changes the number, and the focus then moves to the group check box.
    type(QStringLiteral("3"));
    EXPECT_EQ(jukebox().GroupNumber, 3);
    EXPECT_EQ(options().GrpSlider()->value(), 3);
    EXPECT_EQ(QApplication::focusWidget(), options().PlayGroup());
}

struct NumberRow {
    const char* text;
    qint16 stored;
    // Expected slider position after the paste.
    int bar;
};

class OBOptionNumbers : public OBOptionTest, public ::testing::WithParamInterface<NumberRow> {};

TEST_P(OBOptionNumbers, GroupAndPriorityBoxesReadByTheNumberRule) {
    jukebox().GroupMode = -1;
    jukebox().PriorityMode = -1;
    jukebox().GroupNumber = 9;
    jukebox().PriorityNumber = 9;
    open();
    paste(options().GroupNum(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(jukebox().GroupNumber, GetParam().stored);
    EXPECT_EQ(options().GrpSlider()->value(), GetParam().bar);
    paste(options().PriNum(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(jukebox().PriorityNumber, GetParam().stored);
    EXPECT_EQ(options().PriSlider()->value(), GetParam().bar);
    // OK reads the boxes again: the numbers stay what was read.
    click(options().Command1());
    EXPECT_EQ(jukebox().GroupNumber, GetParam().stored);
    EXPECT_EQ(jukebox().PriorityNumber, GetParam().stored);
}

// Reading rules: leading digits count, no digits gives 0, halves round to even (2.5 to 2, 3.5 to
// 4), and &H and &O read as hex and octal. -5 is stored while the slider shows 0.
INSTANTIATE_TEST_SUITE_P(Rows, OBOptionNumbers,
                         ::testing::Values(NumberRow{"7abc", 7, 7}, NumberRow{"abc", 0, 0},
                                           NumberRow{"2.5", 2, 2}, NumberRow{"3.5", 4, 4},
                                           NumberRow{"&H10", 16, 16}, NumberRow{"&O17", 15, 15},
                                           NumberRow{"-5", -5, 0},
                                           // Not a 16-bit number: refused, 9 stays.
                                           NumberRow{"40000", 9, 9}));

TEST_F(OBOptionTest, OkSendsGroupPlayAndRestartsTheOrder) {
    open();
    // Group on with number 3; OK sets bit 2 of FileMode and restarts the play order.
    click(options().PlayGroup());
    paste(options().GroupNum(), QStringLiteral("3"));
    click(options().Command1());
    EXPECT_FALSE(options().isVisible());
    EXPECT_NE(jukebox().GroupMode, 0);
    EXPECT_EQ(stak().FileMode() & 2, 2);
    EXPECT_EQ(jukebox().GroupNumber, 3);
    // Only entry 2 is in group 3: the restarted order loads it.
    EXPECT_EQ(jukebox().PlayIndex, 2);
}

TEST_F(OBOptionTest, OkTakesPriorityPlayFromThePriorityBox) {
    open();
    click(options().PlayPriority());
    paste(options().PriNum(), QStringLiteral("2"));
    // Random is clicked twice, ending off; between the clicks the enabled box is checked.
    click(options().PlayRandam()); // the priority box stays enabled with priority play on
    EXPECT_TRUE(options().PriNum()->isEnabled());
    click(options().PlayRandam());
    click(options().Command1());
    EXPECT_NE(jukebox().PriorityMode, 0);
    // OK sets bit 4 of FileMode; of priorities 0, 5, 2 and 9, only entries 0 and 2 are in the
    // order, so a step goes from 0 to 2.
    EXPECT_EQ(stak().FileMode() & 4, 4);
    // Priorities 0, 5, 2, 9: the restarted order holds entries 0 and 2 only.
    EXPECT_EQ(jukebox().PlayIndex, 0);
    program().obMain().MMControl1_StepClick(0);
    EXPECT_EQ(jukebox().PlayIndex, 2);
}

TEST_F(OBOptionTest, RandomBoxLeavesThePriorityBoxDisabledWithoutPriorityPlay) {
    open();
    // Random alone leaves PriNum disabled, and OK keeps priority play off.
    click(options().PlayRandam());
    EXPECT_FALSE(options().PriNum()->isEnabled());
    click(options().Command1());
    EXPECT_EQ(jukebox().PriorityMode, 0);
}

TEST_F(OBOptionTest, FrameCloseSendsTheModeWithoutRestarting) {
    program().obMain().MMControl1_StepClick(0);
    const qint16 loaded = jukebox().PlayIndex;
    ASSERT_EQ(loaded, 1);
    open();
    click(options().PlayRepeat());
    // Closing the frame sends the mode, 8 for repeat plus 1, but unlike OK it keeps entry 1
    // loaded.
    options().close();
    EXPECT_FALSE(options().isVisible());
    EXPECT_EQ(stak().FileMode(), 8 + 1); // repeat, every entry
    EXPECT_EQ(jukebox().PlayIndex, loaded);
}

TEST_F(OBOptionTest, Screenshot) {
    jukebox().RandomMode = -1;
    jukebox().GroupMode = -1;
    jukebox().GroupNumber = 3;
    jukebox().PriorityNumber = 12;
    open();
    // The returned path is loaded back; a null image means nothing readable was saved.
    const QString file = testing::saveScreenshot(&options(), QStringLiteral("oboption"));
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // The numbers are drawn in their boxes, the switches with their check marks.
    EXPECT_EQ(options().GroupNum()->text(), QStringLiteral("3"));
    EXPECT_TRUE(testing::drawsItsText(options().GroupNum()));
    EXPECT_TRUE(testing::drawsItsText(options().PriNum()));
    EXPECT_TRUE(options().PlayRandam()->isChecked());
    EXPECT_FALSE(options().PlayRepeat()->isChecked());
}

} // namespace
} // namespace orbelo::app::test
