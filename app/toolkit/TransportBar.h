#pragma once
// The transport button bar: the seven buttons Prev, Next, Play, Pause, Back, Step, Stop, in
// this order, each enabled only by the program, each with a click signal carrying a cancel
// argument; and Done(code), which delivers the sequencer's completion notices on the GUI
// thread.

#include <QWidget>

#include <array>

class QToolButton;

namespace orbelo::app {

class TransportBar : public QWidget {
    Q_OBJECT
public:
    enum Button { Prev, Next, Play, Pause, Back, Step, Stop, ButtonCount };

    explicit TransportBar(QWidget* parent = nullptr);

    void setButtonEnabled(Button b, bool enabled);
    bool buttonEnabled(Button b) const;
    QToolButton* button(Button b) const { return buttons_[b]; }

    // Queues a completion notice to the GUI thread; callable from any thread. It arrives as
    // Done(code) when the event loop next runs.
    void postNotice(int code);

    // Clicks a button as the user does (nothing when it is disabled).
    void click(Button b);

signals:
    void PrevClick(qint16& Cancel);
    void NextClick(qint16& Cancel);
    void PlayClick(qint16& Cancel);
    void PauseClick(qint16& Cancel);
    void BackClick(qint16& Cancel);
    void StepClick(qint16& Cancel);
    void StopClick(qint16& Cancel);
    void Done(int code);

private slots:
    void deliverNotice(int code);

private:
    void emitClick(Button b);

    std::array<QToolButton*, ButtonCount> buttons_{};
};

} // namespace orbelo::app
