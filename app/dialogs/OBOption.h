#pragma once
// OBOption: the options dialog. Random order, automatic repeat, group play and priority
// play, with the group number and the priority limit. Every change goes to the shared state
// at once (and to the main window's random and repeat checks); OK hands the play mode to the
// play table and restarts the play order.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orbelo::app {

class NumberBar;
class Jukebox;

class OBOption : public QWidget {
    Q_OBJECT
public:
    // The window the dialog appears beside (the main window).
    void setAnchor(QWidget* anchor) { anchor_ = anchor; }

    explicit OBOption(Jukebox& jukebox, QWidget* parent = nullptr);

    // The controls, by their names on the form.
    QCheckBox* PlayRandam() const { return playRandam_; }
    QCheckBox* PlayRepeat() const { return playRepeat_; }
    QCheckBox* PlayGroup() const { return playGroup_; }
    QLineEdit* GroupNum() const { return groupNum_; }
    NumberBar* GrpSlider() const { return grpSlider_; }
    QCheckBox* PlayPriority() const { return playPriority_; }
    QLineEdit* PriNum() const { return priNum_; }
    NumberBar* PriSlider() const { return priSlider_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Activate();
    void PlayRandam_Click();
    void PlayRepeat_Click();
    void PlayGroup_Click();
    void PlayPriority_Click();
    void GroupNum_Change();
    void GrpSlider_Change();
    void PriNum_Change();
    void PriSlider_Change();
    void Command1_Click();
    void Command2_Click();

    Jukebox& jukebox_;
    QWidget* anchor_ = nullptr; // the window it appears beside
    QCheckBox* playRandam_;
    QCheckBox* playRepeat_;
    QCheckBox* playGroup_;
    QLineEdit* groupNum_;
    NumberBar* grpSlider_;
    QCheckBox* playPriority_;
    QLineEdit* priNum_;
    NumberBar* priSlider_;
    QPushButton* command1_;
    QPushButton* command2_;
};

} // namespace orbelo::app
