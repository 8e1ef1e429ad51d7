#pragma once
// Moving the play position within the loaded piece, for the seek keys of the main window and
// for the desktop's player controls. The sequencer's seek command goes without a completion
// notice, so a pending play notice still reports the real end of the piece; the time display
// follows at once instead of at the next timer tick.

#include <QObject>

class QAction;

namespace orbelo::app {

class Program;

class Seeking : public QObject {
    Q_OBJECT
public:
    // Milliseconds one press of a seek key moves.
    static constexpr int kKeyStepMs = 5000;

    explicit Seeking(Program& program, QObject* parent = nullptr);

    // A piece is open in the sequencer and has a length.
    bool canSeek() const;
    // The play position in milliseconds: the sequencer's own answer, or the last polled
    // position when it has none.
    qint64 position() const;
    // Sets the position (0 .. SongLength); false when nothing is loaded or the sequencer
    // refused it.
    bool seekTo(qint64 ms);
    // Moves the position by `deltaMs`: before the start is the start, at or past the end the
    // next entry is loaded (the Step button), as a desktop player does.
    bool seekBy(qint64 deltaMs);

    // The main window's seek keys (Ctrl+Left back, Ctrl+Right forward), window-wide, in no
    // menu.
    QAction* backKey() const { return back_; }
    QAction* forwardKey() const { return forward_; }

signals:
    // The position was set by a seek (not by playing on); milliseconds.
    void seeked(qint64 ms);

private:
    Program& program_;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
};

} // namespace orbelo::app
