#pragma once
// The jukebox's side of the sequencer's command strings: every command is one text line sent
// to the command-string front under the alias "Orbelo", with a reply buffer of 255
// characters; commands that ask for a completion notice have it delivered to the jukebox on
// its own thread (queued), as Done(code). Sequencer failures are never shown: each command's
// code goes to LastResult and the next step runs. Private to the jukebox.

#include <QString>
#include <QStringList>

#include <memory>

namespace orbelo::seq {
class CommandFront;
class DeviceList;
class Clock;
struct FrontOptions;
} // namespace orbelo::seq

namespace orbelo::app {

class Jukebox;

class Mci {
public:
    static constexpr int kReplyLength = 255;

    Mci(Jukebox& jukebox, seq::DeviceList& devices, const seq::Clock& clock,
        const seq::FrontOptions& options);
    ~Mci();

    // Sends `command` (stored in MciCommand); the reply, cut at its first NUL, goes to
    // MciReply and the code to LastResult. `notify`: the command carries "notify" or passes
    // the notice window (the jukebox). Returns the code.
    int Send(const QString& command, bool notify = false);

    // The routines of the sequencer commands.
    // Returns the open command's own code (0: the piece is open).
    int MciOpen(const QString& path);
    void MciReadLength();
    void MciReadTempo();
    void MciSetTempo();
    void MciSetPort();
    void MciClose();

    // The tempo MciSetTempo sends for a reported tempo and a slider step.
    static qint16 ScaledTempo(qint16 baseTempo, qint16 tempoStep);
    // A number read from a reply: its leading decimal number, blanks before it skipped,
    // rounded (a half to the even neighbour); 0 when the reply does not start with one.
    static double ReplyNumber(const QString& reply);

    seq::CommandFront& front() { return *front_; }

    // Every command sent, in order (for tests and diagnostics); null: not recorded.
    void setCommandLog(QStringList* log) { log_ = log; }

private:
    Jukebox& jukebox_;
    QStringList* log_ = nullptr;
    std::unique_ptr<seq::CommandFront> front_;
};

} // namespace orbelo::app
