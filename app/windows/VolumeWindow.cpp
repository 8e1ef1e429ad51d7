/*
 * Shows a row of a caption, a 0–100 slider and a percent label, and keeps the slider and the
 * jukebox's volume in step both ways. A slider change sets the volume as value / 100. The
 * jukebox's volumeChanged signal comes back through showVolume, which moves the slider with its
 * signals blocked, so showing a volume never writes a rounded one back. Escape with no modifiers
 * closes the window.
 */
#include "windows/VolumeWindow.h"

#include "jukebox/Jukebox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace orbelo::app {

VolumeWindow::VolumeWindow(Jukebox& jukebox) : QWidget(nullptr), jukebox_(jukebox) {
    setObjectName(QStringLiteral("VolumeWindow"));
    setWindowTitle(tr("ﾎﾞﾘｭｰﾑ"));
    setWindowFlag(Qt::Tool);

    auto* caption = new QLabel(tr("音量(&V)"), this);
    caption->setObjectName(QStringLiteral("Caption"));
    Slider = new QSlider(Qt::Horizontal, this);
    Slider->setObjectName(QStringLiteral("Slider"));
    Slider->setRange(0, 100);
    Slider->setSingleStep(1);
    Slider->setPageStep(10);
    Slider->setMinimumWidth(200);
    Slider->setAccessibleName(tr("音量"));
    Slider->setAccessibleDescription(tr("0 から 100 %。矢印キーで 1 %、Page Up/Down で 10 %"));
    caption->setBuddy(Slider);
    Value = new QLabel(this);
    Value->setObjectName(QStringLiteral("Value"));
    // Wide enough for the widest text, so the row does not shift as the value changes.
    Value->setMinimumWidth(Value->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Value->setAccessibleName(tr("音量の値"));

    auto* row = new QHBoxLayout(this);
    row->addWidget(caption);
    row->addWidget(Slider, 1);
    row->addWidget(Value);

    // Runs before the slider is connected, so the first display cannot call setVolume.
    showVolume(jukebox_.volume());
    // Every change of the slider, by the keys, the mouse or code, is the jukebox's volume.
    connect(Slider, &QSlider::valueChanged, this, [this](int value) {
        Value->setText(QStringLiteral("%1 %").arg(value));
        // For example, 37 on the slider sets a volume of 0.37.
        jukebox_.setVolume(value / 100.0);
    });
    connect(&jukebox_, &Jukebox::volumeChanged, this, &VolumeWindow::showVolume);
    Slider->setFocus();
}

void VolumeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VolumeWindow::showVolume(double volume) {
    // Rounded to the nearest percent: a volume of 0.374 shows as 37.
    const int value = static_cast<int>(std::lround(volume * 100));
    // Shown, not set: 37 % on the slider must not round the volume itself.
    if (value != Slider->value()) {
        const QSignalBlocker quiet(Slider);
        Slider->setValue(value);
    }
    Value->setText(QStringLiteral("%1 %").arg(Slider->value()));
}

} // namespace orbelo::app
