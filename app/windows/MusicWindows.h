#pragma once
// Windows that show the loaded piece as it plays: its lyrics, and its sixteen channels with
// a meter, mute and solo each. They show the jukebox and call it; they poll it only while
// shown.

#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

namespace orbelo::app {

class Jukebox;

class LyricsWindow : public QWidget {
    Q_OBJECT
public:
    explicit LyricsWindow(Jukebox& jukebox);

    // The line being sung (its sung part marked) and the next one, at the play position.
    QLabel* Current = nullptr;
    QLabel* Next = nullptr;

    // Sets both lines for the position `ms` in the loaded piece.
    void showAt(qint64 ms);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Jukebox& jukebox_;
    QTimer* timer_ = nullptr;
};

class ChannelWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChannelWindow(Jukebox& jukebox);

    struct Row {
        QLabel* name = nullptr;        // "1 Acoustic Grand Piano"
        QProgressBar* meter = nullptr; // the channel's level
        QToolButton* mute = nullptr;
        QToolButton* solo = nullptr;
    };
    std::array<Row, 16> rows;
    QLabel* TransposeLabel = nullptr;

    // Every row from the jukebox; meters fall back when no note is struck.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Jukebox& jukebox_;
    QTimer* timer_ = nullptr;
    std::array<quint32, 16> struck_{};
    std::array<int, 16> level_{};
};

// The General MIDI name of program `program` (0-127), or of the drum kit.
QString InstrumentName(int program, bool drums);

} // namespace orbelo::app
