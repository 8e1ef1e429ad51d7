#pragma once
// Propaty: the entry data dialog. Shows one entry of the play table (directory, file name,
// title, group, priority); every edit of the title, group or priority goes to the play table
// at once, and the entry's item in the list editor takes the new font and colour. It never
// writes into another entry than the one it shows: when the list editor removes or inserts
// entries, it follows its entry to the new index, or closes when the entry is gone.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orbelo::app {

class NumberBar;
class Jukebox;
struct EntryData;

class Propaty : public QWidget {
    Q_OBJECT
public:
    // The window the dialog appears beside (the main window).
    void setAnchor(QWidget* anchor) { anchor_ = anchor; }

    explicit Propaty(Jukebox& jukebox, QWidget* parent = nullptr);

    // Fills the dialog with entry `index`; 1 when filled, 0 when a play-table call failed
    // (its message shown, the dialog keeping its texts and storing no edits). Does not show
    // the dialog.
    qint16 FillEntryDialog(qint16 index);
    // The dialog shows `data` of entry `index` when `result` is 1 (what FillEntryData read).
    void showData(qint16 index, const EntryData& data, qint16 result);
    // Fills the dialog with entry `index` and shows it below the main window (when it could
    // be filled), as a double click in the list editor does.
    void showEntry(qint16 index);

    // The list editor removed entry `index` / inserted one at `index`.
    void entryRemoved(qint16 index);
    void entryInserted(qint16 index);
    // The list editor removed every entry.
    void entriesCleared();
    // The entry shown (its index in the play table); -1: none, and no edit is stored.
    qint16 PropIndex() const { return propIndex_; }

    // The controls, by their names on the form.
    QLabel* dirname() const { return dirname_; }
    QLabel* fname() const { return fname_; }
    QLineEdit* TitleText() const { return titleText_; }
    QLineEdit* GrpText() const { return grpText_; }
    NumberBar* GrpSlider() const { return grpSlider_; }
    QLineEdit* PriText() const { return priText_; }
    NumberBar* PriSlider() const { return priSlider_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPushButton* Command3() const { return command3_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void TitleText_Change();
    void GrpText_Change();
    void GrpSlider_Change();
    void PriText_Change();
    void PriSlider_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    // The entry shown moved from propIndex_ to `index`: show it there.
    void follow(qint16 index);

    Jukebox& jukebox_;
    QWidget* anchor_ = nullptr; // the window it appears beside
    qint16 propIndex_ = 0;
    QLabel* dirname_;
    QLabel* fname_;
    QLineEdit* titleText_;
    QLineEdit* grpText_;
    NumberBar* grpSlider_;
    QLineEdit* priText_;
    NumberBar* priSlider_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
};

} // namespace orbelo::app
