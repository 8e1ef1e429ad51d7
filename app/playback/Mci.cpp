/*
 * Builds the sequencer's command strings for the alias Orbelo and sends them through one
 * CommandFront. Send records each command, its reply and its code in the shared Program state. The
 * other routines read numbers back from MciReply into SongLength and BaseTempo, which MciSetTempo
 * then scales.
 */
#include "playback/Mci.h"

#include "state/Logging.h"
#include "state/Program.h"
#include "toolkit/Numbers.h"
#include "toolkit/TransportBar.h"
#include "windows/OBMain.h"

#include "orbelo/sequencer/CommandFront.h"

#include <cmath>
#include <limits>

namespace orbelo::app {

Mci::Mci(Program& program, seq::DeviceList& devices, const seq::Clock& clock,
         const seq::FrontOptions& options)
    : program_(program), front_(std::make_unique<seq::CommandFront>(devices, clock, options)) {}

Mci::~Mci() = default;

int Mci::Send(const QString& command, bool notify) {
    program_.MciCommand = command;
    if (log_)
        log_->append(command);
    // One byte longer than kReplyLength and zeroed, so the reply stays NUL-terminated even when
    // the buffer fills.
    char reply[kReplyLength + 1] = {};
    seq::NoticeFn notice;
    if (notify && bar_) {
        // The notice may come from the engine's thread: the bar queues it to the GUI thread.
        TransportBar* bar = bar_;
        notice = [bar](int code) { bar->postNotice(code); };
    }
    const QByteArray text = command.toUtf8();
    const int r = front_->SendString(std::string_view(text.constData(), text.size()), reply,
                                     kReplyLength, notice);
    program_.MciReply = Program::CutAtNul(QString::fromUtf8(reply, kReplyLength));
    program_.LastResult = static_cast<qint16>(r);
    if (r != 0)
        qCDebug(lcApp) << "sequencer:" << command << "->" << r;
    return r;
}

double Mci::ReplyNumber(const QString& reply) {
    // The leading decimal number: blanks, a sign, digits and a decimal point.
    qsizetype i = 0;
    while (i < reply.size() && (reply[i] == u' ' || reply[i] == u'\t'))
        ++i;
    qsizetype j = i;
    if (j < reply.size() && (reply[j] == u'-' || reply[j] == u'+'))
        ++j;
    const qsizetype digitsFrom = j;
    while (j < reply.size() && (reply[j].isDigit() || reply[j] == u'.'))
        ++j;
    if (j == digitsFrom)
        return 0;
    bool ok = false;
    const double v = reply.mid(i, j - i).toDouble(&ok);
    return ok ? RoundHalfEven(v) : 0;
}

qint16 Mci::ScaledTempo(qint16 baseTempo, qint16 tempoStep) {
    // Each slider step adds or removes a tenth of the reported tempo: base 125, step 1 gives
    // 137.5, rounded half to even to 138; step -10 gives 0.
    const double t = baseTempo + (baseTempo / 10.0) * tempoStep;
    const double r = RoundHalfEven(t);
    // Step +10 doubles the tempo, so a base above 16383 is clamped here.
    if (r > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (r < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(r);
}

int Mci::MciOpen(const QString& path) {
    // Cleared first so that a failed length query leaves 0, not the previous piece's length.
    program_.SongLength = 0;
    const int r =
        Send(QStringLiteral("Open ") + path + QStringLiteral(" type Sequencer alias Orbelo"));
    MciReadLength();
    return r;
}

void Mci::MciReadLength() {
    // Sets milliseconds so the Length reply is in SongLength's unit.
    Send(QStringLiteral("set Orbelo time format milliseconds"));
    // On a failed query SongPosition is left alone and the time display is not refreshed.
    if (Send(QStringLiteral("status Orbelo Length")) != 0)
        return;
    const double v = ReplyNumber(program_.MciReply);
    program_.SongLength = static_cast<qint32>(std::clamp(
        v, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
    program_.SongPosition = 0;
    program_.obMain().ShowTime();
}

void Mci::MciReadTempo() {
    Send(QStringLiteral("status Orbelo tempo"));
    // A reply that does not start with a number sets the base tempo to 0.
    const double v = ReplyNumber(program_.MciReply);
    program_.BaseTempo = static_cast<qint16>(std::clamp(
        v, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

void Mci::MciSetTempo() {
    Send(QStringLiteral("set Orbelo tempo") +
         JoinNumber(ScaledTempo(program_.BaseTempo, program_.TempoStep)));
}

void Mci::MciSetPort() {
    // -1 stands for the Mapper; both forms pass true so the transport bar receives the completion
    // notice.
    if (program_.MidiPort == -1)
        Send(QStringLiteral("set Orbelo port Mapper notify"), true);
    else
        Send(QStringLiteral("set Orbelo port ") + JoinNumber(program_.MidiPort) +
                 QStringLiteral(" notify"),
             true);
}

void Mci::MciClose() {
    Send(QStringLiteral("close Orbelo"));
}

} // namespace orbelo::app
