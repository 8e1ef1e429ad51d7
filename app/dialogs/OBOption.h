#pragma once
// The options dialog: random, repeat, group play and priority play with their numbers.
// Shown modeless by the main window's menu item "演奏設定"; each activation reads the
// shared state again.

#include <QWidget>

namespace orbelo::app {

class Program;

class OBOption : public QWidget {
    Q_OBJECT
public:
    explicit OBOption(Program& program);
    ~OBOption() override;

private:
    Program& program_;
};

} // namespace orbelo::app
