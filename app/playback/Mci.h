#pragma once
// The program's side of the sequencer's command strings: every command is one text line sent
// to the command-string front under the alias "Orbelo", with a reply buffer of 255
// characters; commands that ask for a completion notice name the transport bar, which
// receives the notice on the GUI thread as Done(code). Sequencer failures are never shown:
// each command's code goes to LastResult and the next step runs.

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

class Program;
class TransportBar;

class Mci {
public:
    static constexpr int kReplyLength = 255;

    Mci(Program& program, seq::DeviceList& devices, const seq::Clock& clock,
        const seq::FrontOptions& options);
    ~Mci();

    // The window that receives completion notices (the transport bar of the main window).
    void setNoticeWindow(TransportBar* bar) { bar_ = bar; }
    TransportBar* noticeWindow() const { return bar_; }

    // Sends `command` (stored in MciCommand); the reply, cut at its first NUL, goes to
    // MciReply and the code to LastResult. `notify`: the command carries "notify" or passes
    // the notice window. Returns the code.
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
    Program& program_;
    TransportBar* bar_ = nullptr;
    QStringList* log_ = nullptr;
    std::unique_ptr<seq::CommandFront> front_;
};

} // namespace orbelo::app
