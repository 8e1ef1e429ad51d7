/*
 * Builds the entry data dialog with a fixed layout and wires its boxes to the jukebox, which holds
 * the play table. showData fills every control from one EntryData and only then sets propIndex_,
 * so the handlers that run while the controls are being filled store nothing. After that, a title
 * edit is stored directly. A group or priority edit goes from the text box to the slider, and the
 * slider's handler stores it and rewrites the box. The jukebox's remove, insert and clear signals
 * keep propIndex_ pointing at the same entry, or hide the dialog.
 */
#include "Propaty.h"

#include "controls/RowluxCalls.h"
#include "dialogs/FormLook.h"
#include "dialogs/NumberBar.h"
#include "jukebox/Jukebox.h"
#include "toolkit/DialogPlace.h"
#include "toolkit/Numbers.h"
#include "toolkit/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orbelo::app {

namespace {

// Copies the base font, lists two families with the first available one used, and makes it bold at
// the given size. It is used for the directory name (9 points) and the file name (10.2 points).
QFont labelFont(const QFont& base, double points) {
    QFont f = base;
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP")});
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// Plain text, so a folder or file name is shown exactly as written and never read as rich text.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Customize, title and close hints give a title bar with only a close button.
Propaty::Propaty(Jukebox& jukebox, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      jukebox_(jukebox) {
    setObjectName(QStringLiteral("Propaty"));
    setWindowTitle(tr("データ設定"));
    setFont(FormFont());

    QLabel* label5 = caption(tr("ﾃﾞｨﾚｸﾄﾘ"), this);
    dirname_ = caption(QString(), this);
    dirname_->setFont(labelFont(font(), 9));
    QLabel* label1 = caption(tr("ﾌｧｲﾙ名"), this);
    fname_ = caption(QString(), this);
    fname_->setFont(labelFont(font(), 10.2));
    auto* label2 = new QLabel(tr("タイトル(&T)"), this);
    titleText_ = new QLineEdit(this);
    auto* label3 = new QLabel(tr("グループ(&G)"), this);
    grpText_ = new QLineEdit(this);
    grpSlider_ = new NumberBar(this);
    auto* label4 = new QLabel(tr("ﾌﾟﾗｲｵﾘﾃｨ(&P)"), this);
    priText_ = new QLineEdit(this);
    priSlider_ = new NumberBar(this);
    command1_ = new QPushButton(tr("前データ"), this);
    command2_ = new QPushButton(tr("次データ"), this);
    command3_ = new QPushButton(QStringLiteral("Exit"), this);
    // The access keys of the row captions move the focus to the row's text box.
    label2->setBuddy(titleText_);
    label3->setBuddy(grpText_);
    label4->setBuddy(priText_);
    // The scroll bars beside the boxes, for screen readers.
    grpSlider_->setAccessibleName(tr("グループ"));
    priSlider_->setAccessibleName(tr("プライオリティ"));

    // Each control gets its place and size in twips. The captions are fitted afterwards and the
    // form size is fixed last.
    PlaceInTwips(label5, 180, 180, 852, 252);
    PlaceInTwips(dirname_, 1260, 180, 2292, 252);
    PlaceInTwips(label1, 180, 480, 852, 252);
    PlaceInTwips(fname_, 1260, 480, 2292, 252);
    PlaceInTwips(label2, 180, 840, 852, 192);
    PlaceInTwips(titleText_, 1260, 780, 2052, 264);
    PlaceInTwips(label3, 180, 1200, 912, 192);
    PlaceInTwips(grpText_, 1260, 1140, 972, 264);
    PlaceInTwips(grpSlider_, 2460, 1140, 492, 312);
    PlaceInTwips(label4, 180, 1560, 1032, 192);
    PlaceInTwips(priText_, 1260, 1500, 972, 264);
    PlaceInTwips(priSlider_, 2460, 1500, 492, 312);
    PlaceInTwips(command1_, 300, 1920, 852, 312);
    PlaceInTwips(command2_, 1320, 1920, 792, 312);
    PlaceInTwips(command3_, 2700, 1920, 852, 312);
    for (QLabel* label : {label5, label1, label2, label3, label4})
        FitCaption(label);
    setFixedSize(SizeInTwips(3780, 2340, this));

    // The focus moves from title to group to priority, then through the three buttons.
    setTabOrder(titleText_, grpText_);
    setTabOrder(grpText_, priText_);
    setTabOrder(priText_, command1_);
    setTabOrder(command1_, command2_);
    setTabOrder(command2_, command3_);

    connect(titleText_, &QLineEdit::textChanged, this, &Propaty::TitleText_Change);
    connect(grpText_, &QLineEdit::textChanged, this, &Propaty::GrpText_Change);
    connect(grpSlider_, &NumberBar::change, this, &Propaty::GrpSlider_Change);
    // The slider passes its focus to its text box, so typing always lands in the box.
    connect(grpSlider_, &NumberBar::gotFocus, this, [this] { grpText_->setFocus(); });
    connect(priText_, &QLineEdit::textChanged, this, &Propaty::PriText_Change);
    connect(priSlider_, &NumberBar::change, this, &Propaty::PriSlider_Change);
    connect(priSlider_, &NumberBar::gotFocus, this, [this] { priText_->setFocus(); });
    connect(command1_, &QPushButton::clicked, this, &Propaty::Command1_Click);
    connect(command2_, &QPushButton::clicked, this, &Propaty::Command2_Click);
    connect(command3_, &QPushButton::clicked, this, &Propaty::Command3_Click);

    // The entry the jukebox loads (as the jukebox read it for the dialog), and the one the
    // list editor asks for.
    connect(&jukebox_, &Jukebox::entryLoaded, this, [this](qint16 index) {
        showData(index, jukebox_.loadedEntryData(), jukebox_.loadedEntryResult());
    });
    connect(&jukebox_, &Jukebox::entryRemoved, this, &Propaty::entryRemoved);
    connect(&jukebox_, &Jukebox::entryInserted, this, &Propaty::entryInserted);
    connect(&jukebox_, &Jukebox::entriesCleared, this, &Propaty::entriesCleared);
    connect(&jukebox_, &Jukebox::editingFinished, this, &QWidget::hide);
}

// Reads into a local EntryData and passes the jukebox's result on unchanged.
qint16 Propaty::FillEntryDialog(qint16 index) {
    // While no entry is shown the edit handlers store nothing: the steps below set the
    // controls, which runs their handlers.
    propIndex_ = -1;
    EntryData data;
    const qint16 r = jukebox_.FillEntryData(index, data);
    showData(index, data, r);
    return r;
}

// propIndex_ goes to -1 first, so the setText and setNumber calls below write nothing back into
// the table.
void Propaty::showData(qint16 index, const EntryData& data, qint16 result) {
    propIndex_ = -1;
    // Any result other than 1 leaves the old texts in place, with propIndex_ still -1.
    if (result != 1)
        return;
    grpSlider_->setNumber(data.group);
    priSlider_->setNumber(data.priority);
    grpText_->setText(BoxText(data.group));
    priText_->setText(BoxText(data.priority));
    titleText_->setText(data.title);
    fname_->setText(data.base);
    dirname_->setText(data.folder);
    // Set only once every control holds this entry's values.
    propIndex_ = index;
    // Shows the jukebox's PlayIndex counted from 1 out of EntryCount, not `index`. For example,
    // PlayIndex 4 of 12 entries gives 5 and 12.
    setWindowTitle(tr("設定データ  [%1/%2]")
                       .arg(FormatNumber(jukebox_.PlayIndex + 1, QStringLiteral("###")),
                            FormatNumber(jukebox_.EntryCount, QStringLiteral("###"))));
}

// The result is also left in the jukebox's LastResult. The dialog opens below the anchor on any
// nonzero result.
void Propaty::showEntry(qint16 index) {
    const qint16 r = FillEntryDialog(index);
    jukebox_.LastResult = r;
    if (r != 0)
        ShowBeside(this, anchor_, Beside::Below);
}

void Propaty::TitleText_Change() {
    if (propIndex_ < 0)
        return;
    jukebox_.setEntryTitle(propIndex_, titleText_->text());
}

// Never stores a value itself: a box that reads as a number only moves the slider, and text that
// does not read leaves the slider where it is.
void Propaty::GrpText_Change() {
    qint16 v = 0;
    if (ReadBoxNumber(grpText_, v))
        grpSlider_->setNumber(v);
}

// When the jukebox refuses the value, the box keeps what was typed. When it accepts, the box is
// rewritten in BoxText form and takes the focus back from the slider.
void Propaty::GrpSlider_Change() {
    if (propIndex_ < 0)
        return;
    const qint16 grp = grpSlider_->number();
    if (!jukebox_.setEntryGroup(propIndex_, grp))
        return;
    grpText_->setText(BoxText(grp));
    grpText_->setFocus();
}

void Propaty::PriText_Change() {
    qint16 v = 0;
    if (ReadBoxNumber(priText_, v))
        priSlider_->setNumber(v);
}

// Works the same way as the group slider, with the priority box and setEntryPriority.
void Propaty::PriSlider_Change() {
    if (propIndex_ < 0)
        return;
    const qint16 pri = priSlider_->number();
    if (!jukebox_.setEntryPriority(propIndex_, pri))
        return;
    priText_->setText(BoxText(pri));
    priText_->setFocus();
}

void Propaty::Command1_Click() {
    jukebox_.back();
}

void Propaty::Command2_Click() {
    jukebox_.step();
}

void Propaty::Command3_Click() {
    hide();
}

void Propaty::closeEvent(QCloseEvent* event) {
    event->accept(); // hidden, not destroyed
}

// ---- following the entry when the list editor changes the table ---------------------

void Propaty::follow(qint16 index) {
    // Refills the dialog from the entry's new index. A result of 0 hides the dialog, since the
    // entry can no longer be edited.
    if (FillEntryDialog(index) == 0)
        hide();
}

// With entry 5 shown, removing entry 2 moves it to index 4 and removing entry 7 changes nothing.
void Propaty::entryRemoved(qint16 index) {
    if (propIndex_ < 0)
        return;
    if (propIndex_ == index) {
        // The entry shown is gone: nothing left to edit.
        propIndex_ = -1;
        hide();
    } else if (propIndex_ > index) {
        follow(qint16(propIndex_ - 1));
    }
}

// With entry 5 shown, inserting at 5 or below pushes it to 6, and inserting at 6 changes nothing.
// The check on 0 keeps a dialog with no entry (-1) from following.
void Propaty::entryInserted(qint16 index) {
    if (propIndex_ >= index && propIndex_ >= 0)
        follow(qint16(propIndex_ + 1));
}

void Propaty::entriesCleared() {
    propIndex_ = -1;
    hide();
}

} // namespace orbelo::app
