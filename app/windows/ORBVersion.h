#pragma once
// The version dialog: the program icon, "Orbelo32 Ver 0.90" and the button "O K", which
// hides it. Modeless.

#include <QWidget>

class QIcon;
class QLabel;
class QPushButton;

namespace orbelo::app {


class ORBVersion : public QWidget {
    Q_OBJECT
public:
    ORBVersion();

    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

private:
};

// The program's icon, drawn in a few sizes.
QIcon ProgramIcon();

} // namespace orbelo::app
