/*
 * Moves the sequencer's play position within the loaded piece and adds the main window's Ctrl+Left
 * and Ctrl+Right seek actions. canSeek gates every seek on the transport bar and the piece length.
 * seekTo clamps, sends the seek, then updates SongPosition, the time display and the seeked
 * signal. seekBy adds a delta to position() and either seeks or, past the end, clicks Step.
 */
#include "desktop/Seeking.h"

#include "playback/Mci.h"
#include "state/Program.h"
#include "toolkit/Numbers.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include "orbelo/sequencer/CommandFront.h"

#include <QAction>
#include <QKeySequence>

#include <algorithm>

namespace orbelo::app {

Seeking::Seeking(Program& program, QObject* parent) : QObject(parent), program_(program) {
    OBMain& window = program_.obMain();
    auto key = [&](const char* name, Qt::Key k, qint64 delta) {
        auto* a = new QAction(&window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(Qt::ControlModifier | k));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, delta] { seekBy(delta); });
        // In no menu: the window's menus stay as designed.
        window.addAction(a);
        return a;
    };
    back_ = key("SeekBack", Qt::Key_Left, -kKeyStepMs);
    forward_ = key("SeekForward", Qt::Key_Right, kKeyStepMs);
}

bool Seeking::canSeek() const {
    const TransportBar& bar = *program_.obMain().MMControl1;
    // A piece counts as loaded when Play or Pause is enabled on the transport bar.
    const bool loaded =
        bar.buttonEnabled(TransportBar::Play) || bar.buttonEnabled(TransportBar::Pause);
    return loaded && program_.SongLength > 0;
}

qint64 Seeking::position() const {
    if (!canSeek())
        return std::max<qint64>(0, program_.SongPosition);
    // Asked of the front directly: a look at the position is no command of the program and
    // leaves MciCommand, MciReply and LastResult as they are.
    char reply[Mci::kReplyLength + 1] = {};
    const int r =
        program_.mci().front().SendString("status Orbelo position", reply, Mci::kReplyLength);
    if (r != 0)
        return std::max<qint64>(0, program_.SongPosition);
    return std::max<qint64>(0, static_cast<qint64>(Mci::ReplyNumber(QString::fromUtf8(reply))));
}

bool Seeking::seekTo(qint64 ms) {
    if (!canSeek())
        return false;
    // With a SongLength of 180000, 200000 becomes 180000 and -300 becomes 0.
    const qint64 to = std::clamp<qint64>(ms, 0, program_.SongLength);
    if (program_.mci().Send(QStringLiteral("seek Orbelo to") + JoinNumber(to)) != 0)
        return false;
    // Stored so that position()'s fallback agrees with the seek before the next poll.
    program_.SongPosition = static_cast<qint32>(to);
    program_.obMain().ShowTime();
    emit seeked(to);
    return true;
}

bool Seeking::seekBy(qint64 deltaMs) {
    if (!canSeek())
        return false;
    const qint64 to = position() + deltaMs;
    // With the position at 178000, a +5000 press gives 183000, at or past a length of 180000, so
    // Step is clicked instead of seeking. A backward step past the start seeks to 0.
    if (deltaMs > 0 && to >= program_.SongLength) {
        TransportBar& bar = *program_.obMain().MMControl1;
        if (!bar.buttonEnabled(TransportBar::Step))
            return false;
        bar.click(TransportBar::Step);
        return true;
    }
    return seekTo(std::max<qint64>(0, to));
}

} // namespace orbelo::app
