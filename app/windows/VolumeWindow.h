#pragma once
// The program's own volume control, for a desktop without a mixer program: a small window
// with one slider (0 to 100 %) that shows the jukebox's volume and sets it. The arrow keys
// move it by 1 %, Page Up and Page Down by 10 %, Home and End to the ends; Escape closes
// the window.

#include <QWidget>

class QLabel;
class QSlider;

namespace orbelo::app {

class Jukebox;

class VolumeWindow : public QWidget {
    Q_OBJECT
public:
    explicit VolumeWindow(Jukebox& jukebox);

    QSlider* Slider = nullptr;
    QLabel* Value = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showVolume(double volume);

    Jukebox& jukebox_;
};

} // namespace orbelo::app
