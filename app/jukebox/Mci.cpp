/*
 * Turns the jukebox's sequencer steps into command strings sent through a CommandFront it owns.
 * Each Send records the command, the reply text and the result code in the Jukebox's public
 * fields, and the higher routines chain several sends and parse replies with ReplyNumber. The
 * routines share Jukebox state (SongLength, SongPosition, BaseTempo, portInUse_), which Mci writes
 * and other parts read. MciOpen always runs MciReadLength afterwards, whether or not the open
 * worked.
 */
#include "jukebox/Mci.h"

#include "jukebox/Jukebox.h"
#include "toolkit/Logging.h"
#include "toolkit/Numbers.h"

#include <QMetaObject>

#include "orbelo/sequencer/CommandFront.h"
#include "orbelo/sequencer/Devices.h"

#include <cmath>
#include <limits>

namespace orbelo::app {

Mci::Mci(Jukebox& jukebox, seq::DeviceList& devices, const seq::Clock& clock,
         const seq::FrontOptions& options)
    : jukebox_(jukebox), front_(std::make_unique<seq::CommandFront>(devices, clock, options)) {}

Mci::~Mci() = default;

int Mci::Send(const QString& command, bool notify) {
    jukebox_.MciCommand = command;
    if (log_)
        log_->append(command);
    // The buffer is one byte longer than the length passed to the front and starts zeroed, so the
    // reply always ends with a NUL.
    char reply[kReplyLength + 1] = {};
    seq::NoticeFn notice;
    if (notify) {
        // The notice may come from the engine's thread: it is queued to the jukebox's thread.
        // The jukebox closes the sequencer (this object) before it goes, so no notice is
        // posted to it after that; one already posted is dropped with it.
        Jukebox* to = &jukebox_;
        notice = [to](int code) {
            QMetaObject::invokeMethod(
                to, [to, code] { to->deliverNotice(code); }, Qt::QueuedConnection);
        };
    }
    const QByteArray text = command.toUtf8();
    const int r = front_->SendString(std::string_view(text.constData(), text.size()), reply,
                                     kReplyLength, notice);
    // All 255 bytes are decoded, then cut at the first NUL, so the garbage-free prefix is what
    // remains.
    jukebox_.MciReply = Jukebox::CutAtNul(QString::fromUtf8(reply, kReplyLength));
    jukebox_.LastResult = static_cast<qint16>(r);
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
    // Each slider step adds a tenth of the base tempo: base 120 with step 3 gives 156. Base 125
    // with step 1 gives 137.5, which rounds to the even 138. Results beyond qint16 are clamped.
    const double t = baseTempo + (baseTempo / 10.0) * tempoStep;
    const double r = RoundHalfEven(t);
    if (r > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (r < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(r);
}

int Mci::MciOpen(const QString& path) {
    // SongLength is cleared first, so a failed open or length query leaves 0 instead of the
    // previous piece's length.
    jukebox_.SongLength = 0;
    const int r =
        Send(QStringLiteral("Open ") + path + QStringLiteral(" type Sequencer alias Orbelo"));
    // A piece opens on the device "Mapper" stands for.
    jukebox_.portInUse_ = r == 0 ? jukebox_.devices().mapperDevice() : -1;
    MciReadLength();
    return r;
}

void Mci::MciReadLength() {
    // The time format is set before the length is asked for, so the length comes back in
    // milliseconds. The format command's own result is not checked.
    Send(QStringLiteral("set Orbelo time format milliseconds"));
    if (Send(QStringLiteral("status Orbelo Length")) != 0)
        return;
    const double v = ReplyNumber(jukebox_.MciReply);
    // The value is clamped before the cast, because converting an out-of-range double to an
    // integer is undefined.
    jukebox_.SongLength = static_cast<qint32>(std::clamp(
        v, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
    jukebox_.SongPosition = 0;
    jukebox_.ShowTime();
}

void Mci::MciReadTempo() {
    // The result is not checked; whatever reply text is present is parsed, and a reply without a
    // leading number sets BaseTempo to 0.
    Send(QStringLiteral("status Orbelo tempo"));
    const double v = ReplyNumber(jukebox_.MciReply);
    jukebox_.BaseTempo = static_cast<qint16>(std::clamp(
        v, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

void Mci::MciSetTempo() {
    Send(QStringLiteral("set Orbelo tempo") +
         JoinNumber(ScaledTempo(jukebox_.BaseTempo, jukebox_.TempoStep)));
}

void Mci::MciSetPort() {
    int r = 0;
    // MidiPort -1 selects the "Mapper" alias. Both forms ask for completion notices.
    if (jukebox_.MidiPort == -1)
        r = Send(QStringLiteral("set Orbelo port Mapper notify"), true);
    else
        r = Send(QStringLiteral("set Orbelo port ") + JoinNumber(jukebox_.MidiPort) +
                     QStringLiteral(" notify"),
                 true);
    // portInUse_ changes only when the port command succeeds, so a rejected port keeps the
    // previous value.
    if (r == 0)
        jukebox_.portInUse_ =
            jukebox_.MidiPort == -1 ? jukebox_.devices().mapperDevice() : jukebox_.MidiPort;
}

void Mci::MciClose() {
    Send(QStringLiteral("close Orbelo"));
    // portInUse_ is cleared whatever the close command returns.
    jukebox_.portInUse_ = -1;
}

} // namespace orbelo::app
