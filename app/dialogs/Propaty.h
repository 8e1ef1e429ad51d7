#pragma once
// The entry data dialog: directory, file name, title, group and priority of one entry;
// edits reach the play table at once.

#include <QWidget>

namespace orbelo::app {

class Program;

class Propaty : public QWidget {
    Q_OBJECT
public:
    explicit Propaty(Program& program);
    ~Propaty() override;

    // Fills the dialog with entry `index`; 1 when filled, 0 when a play-table call failed
    // (its message already shown).
    qint16 FillEntryDialog(qint16 index);

private:
    Program& program_;
};

} // namespace orbelo::app
