/*
 * Implements the play options window: random, repeat, group and priority switches, with a number
 * box and a NumberBar each for group and priority. Each switch click writes the switch into the
 * Jukebox at once. A box and its bar stay in step through the number the Jukebox stores. Each
 * activation of the window reloads every control from the Jukebox. OK hands both box numbers and
 * enabled states to the Jukebox and hides; Cancel only hides.
 */
#include "OBOption.h"

#include "dialogs/FormLook.h"
#include "dialogs/NumberBar.h"
#include "jukebox/Jukebox.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace orbelo::app {

namespace {
// A switch on is passed as -1, off as 0.
qint16 sw(bool on) {
    return on ? qint16(-1) : qint16(0);
}
} // namespace

OBOption::OBOption(Jukebox& jukebox, QWidget* parent)
    : QWidget(parent, Qt::Window), jukebox_(jukebox) {
    setObjectName(QStringLiteral("OBOption"));
    setWindowTitle(tr("オプション"));
    setFont(FormFont());

    playRandam_ = new QCheckBox(tr("ランダム"), this);
    playRepeat_ = new QCheckBox(tr("オートリピート"), this);
    playGroup_ = new QCheckBox(tr("演奏ｸﾞﾙｰﾌﾟ指定(&G)"), this);
    groupNum_ = new QLineEdit(this);
    grpSlider_ = new NumberBar(this);
    playPriority_ = new QCheckBox(tr("演奏ﾌﾟﾗｲｵﾘﾃｨ指定(&P)"), this);
    priNum_ = new QLineEdit(this);
    priSlider_ = new NumberBar(this);
    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command2_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Names for screen readers: the check box beside each pair names what it sets.
    groupNum_->setAccessibleName(tr("演奏グループ"));
    grpSlider_->setAccessibleName(tr("演奏グループ"));
    priNum_->setAccessibleName(tr("演奏プライオリティ"));
    priSlider_->setAccessibleName(tr("演奏プライオリティ"));

    // Places in twips on a client area of 4452 x 2004, at screen position 1968, 1116; the
    // controls keep them when the window is resized.
    PlaceInTwips(playRandam_, 480, 240, 1212, 252);
    PlaceInTwips(playRepeat_, 2400, 240, 1332, 252);
    PlaceInTwips(playGroup_, 480, 600, 1812, 372);
    PlaceInTwips(groupNum_, 2640, 600, 1092, 288);
    PlaceInTwips(grpSlider_, 3840, 600, 492, 312);
    PlaceInTwips(playPriority_, 480, 1080, 1992, 372);
    PlaceInTwips(priNum_, 2640, 1080, 1092, 264);
    PlaceInTwips(priSlider_, 3840, 1080, 492, 312);
    PlaceInTwips(command1_, 840, 1560, 972, 372);
    PlaceInTwips(command2_, 2400, 1560, 972, 372);
    for (QCheckBox* box : {playRandam_, playRepeat_, playGroup_, playPriority_})
        FitCaption(box);
    // The same twips conversion gives the screen position, with its width and height used as x and
    // y.
    resize(SizeInTwips(4452, 2004, this));
    const QSize at = SizeInTwips(1968, 1116, this);
    move(at.width(), at.height());

    // The bars are left out of the tab chain; they take focus only by a click.
    setTabOrder(playRandam_, playRepeat_);
    setTabOrder(playRepeat_, playGroup_);
    setTabOrder(playGroup_, groupNum_);
    setTabOrder(groupNum_, playPriority_);
    setTabOrder(playPriority_, priNum_);
    setTabOrder(priNum_, command1_);
    setTabOrder(command1_, command2_);

    // toggled, unlike clicked, also fires for setChecked in Form_Activate. So the Click steps run
    // whenever a loaded state differs from a box.
    connect(playRandam_, &QCheckBox::toggled, this, &OBOption::PlayRandam_Click);
    connect(playRepeat_, &QCheckBox::toggled, this, &OBOption::PlayRepeat_Click);
    connect(playGroup_, &QCheckBox::toggled, this, &OBOption::PlayGroup_Click);
    connect(playPriority_, &QCheckBox::toggled, this, &OBOption::PlayPriority_Click);
    // textChanged also fires for setText. Moving the group bar to 5 stores 5, writes "5" into the
    // box, reads it back and calls setNumber(5) on a bar already at 5, which reports nothing and
    // ends the round.
    connect(groupNum_, &QLineEdit::textChanged, this, &OBOption::GroupNum_Change);
    connect(grpSlider_, &NumberBar::change, this, &OBOption::GrpSlider_Change);
    // The bar hands the focus to its check box when clicked. The group bar also does so on a key
    // release.
    connect(grpSlider_, &NumberBar::gotFocus, this, [this] { playGroup_->setFocus(); });
    connect(grpSlider_, &NumberBar::keyUp, this, [this] { playGroup_->setFocus(); });
    connect(priNum_, &QLineEdit::textChanged, this, &OBOption::PriNum_Change);
    connect(priSlider_, &NumberBar::change, this, &OBOption::PriSlider_Change);
    connect(priSlider_, &NumberBar::gotFocus, this, [this] { playPriority_->setFocus(); });
    connect(command1_, &QPushButton::clicked, this, &OBOption::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &OBOption::Command2_Click);
}

bool OBOption::event(QEvent* e) {
    // Reloading on every activation shows changes made elsewhere while the window was inactive.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void OBOption::closeEvent(QCloseEvent* e) {
    // The frame close sends the switches and numbers as they stand; no restart of the order.
    if (isVisible())
        jukebox_.ApplyPlayMode();
    e->accept();
}

void OBOption::Form_Activate() {
    playRandam_->setChecked(jukebox_.RandomMode != 0);
    playRepeat_->setChecked(jukebox_.RepeatMode != 0);
    playGroup_->setChecked(jukebox_.GroupMode != 0);
    playPriority_->setChecked(jukebox_.PriorityMode != 0);
    // These setText calls run the box Change handlers, which also move the bars to the loaded
    // numbers.
    groupNum_->setText(BoxText(jukebox_.GroupNumber));
    priNum_->setText(BoxText(jukebox_.PriorityNumber));
    groupNum_->setEnabled(jukebox_.GroupMode != 0);
    priNum_->setEnabled(jukebox_.PriorityMode != 0);
}

void OBOption::PlayRandam_Click() {
    jukebox_.setPlaySwitch(PlaySwitch::Random, sw(playRandam_->isChecked()));
    // The priority box follows the priority switch.
    priNum_->setEnabled(jukebox_.PriorityMode != 0);
}

void OBOption::PlayRepeat_Click() {
    jukebox_.setPlaySwitch(PlaySwitch::Repeat, sw(playRepeat_->isChecked()));
}

void OBOption::PlayGroup_Click() {
    jukebox_.setPlaySwitch(PlaySwitch::Group, sw(playGroup_->isChecked()));
    groupNum_->setEnabled(playGroup_->isChecked());
}

void OBOption::PlayPriority_Click() {
    jukebox_.setPlaySwitch(PlaySwitch::Priority, sw(playPriority_->isChecked()));
    priNum_->setEnabled(playPriority_->isChecked());
}

void OBOption::GroupNum_Change() {
    qint16 v = 0;
    if (!ReadBoxNumber(groupNum_, v))
        return; // not a 16-bit number: nothing is stored
    jukebox_.setGroupNumber(v);
    // The bar takes the number the Jukebox holds after storing, not the text's value directly.
    grpSlider_->setNumber(jukebox_.GroupNumber);
}

void OBOption::GrpSlider_Change() {
    jukebox_.setGroupNumber(grpSlider_->number());
    groupNum_->setText(BoxText(jukebox_.GroupNumber));
    // The focus returns to the check box, so the bar keeps none.
    playGroup_->setFocus();
}

void OBOption::PriNum_Change() {
    qint16 v = 0;
    if (!ReadBoxNumber(priNum_, v))
        return;
    jukebox_.setPriorityNumber(v);
    priSlider_->setNumber(jukebox_.PriorityNumber);
    playPriority_->setFocus();
}

void OBOption::PriSlider_Change() {
    jukebox_.setPriorityNumber(priSlider_->number());
    priNum_->setText(BoxText(jukebox_.PriorityNumber));
}

void OBOption::Command1_Click() {
    // A box whose text does not read as a 16-bit number gives no value, so nothing is passed for
    // it.
    auto boxNumber = [](QLineEdit* box) {
        qint16 v = 0;
        return ReadBoxNumber(box, v) ? std::optional<qint16>(v) : std::nullopt;
    };
    // isEnabledTo(this) tests the box's own enabled setting, apart from the window's state.
    jukebox_.acceptOptions(boxNumber(groupNum_), boxNumber(priNum_), groupNum_->isEnabledTo(this),
                           priNum_->isEnabledTo(this));
    hide();
}

void OBOption::Command2_Click() {
    // Switches that were already clicked stay as set, because each click wrote to the Jukebox at
    // once.
    hide();
}

} // namespace orbelo::app
