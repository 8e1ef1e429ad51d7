// The jukebox and its sound output: a play that cannot sound (no sound server answers), and a
// sound server that goes away under a playing piece, is waited for, and comes back or not.

#include "jukebox/Jukebox.h"
#include "jukebox/Mci.h"

#include "toolkit/Logging.h"
#include "toolkit/Numbers.h"
#include "toolkit/Toolkit.h"

#include "orbelo/sequencer/Devices.h"
#include "orbelo/sequencer/ErrorTexts.h"
#include "orbelo/sequencer/Player.h"

#include <QMetaObject>
#include <QTimer>

namespace orbelo::app {

QString Jukebox::titleTip() const {
    return waitingForSound_ ? tr("サウンドサーバーを待っています") : titleTip_;
}

QString Jukebox::SequencerErrorText(int code) {
    switch (seq::errorTextFor(code)) {
    case seq::ErrorText::DriverLoad:
        return tr("ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。");
    case seq::ErrorText::CannotOpenDevice:
        return tr("ﾃﾞﾊﾞｲｽを開けないか、または認識できません。");
    case seq::ErrorText::InvalidDeviceId:
        return tr("ﾃﾞﾊﾞｲｽ ID が無効です。");
    case seq::ErrorText::InvalidFileName:
        return tr("ﾌｧｲﾙ名が無効です。");
    case seq::ErrorText::ActionNotPossible:
        return tr("このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。");
    case seq::ErrorText::Other:
        break;
    }
    return tr("原因不明のｴﾗｰ (%1).").arg(JoinNumber(code));
}

QString Jukebox::NoSoundText(int code, const QStringList& tried, const QString& detail) {
    if (!tried.isEmpty())
        return tr("サウンドサーバーが応答しません (%1 を試しました)。\n"
                  "サウンドサーバー (PulseAudio、PipeWire または JACK) を起動するか、"
                  "「ﾃﾞﾊﾞｲｽ」メニューで MIDI ポートを選んでください。")
            .arg(tried.join(QStringLiteral(", ")));
    const QString text = SequencerErrorText(code);
    return detail.isEmpty() ? text : text + u'\n' + detail;
}

void Jukebox::showNoSound(int code) {
    const int device = portInUse_ >= 0  ? portInUse_
                       : MidiPort == -1 ? env_.devices->mapperDevice()
                                        : MidiPort;
    const seq::DeviceTrouble why = env_.devices->trouble(device);
    QStringList tried;
    for (const std::string& name : why.soundServersTried)
        tried.append(QString::fromStdString(name));
    const QString detail = QString::fromStdString(why.message);
    qCWarning(lcApp).noquote() << QStringLiteral("no sound from device %1 (error %2)%3")
                                      .arg(device)
                                      .arg(code)
                                      .arg(detail.isEmpty() ? QString()
                                                            : QStringLiteral(": ") + detail);
    if (quiet_)
        return;
    ui().MsgBox(nullptr, NoSoundText(why.code ? why.code : code, tried, detail), MsgButtons::OK,
                MsgIcon::Exclamation, QString());
}

void Jukebox::reopenFailedOutput() {
    seq::Player* player = loadedPlayer();
    if (player && player->output() && player->output()->failure() != 0)
        mci_->MciSetPort();
}

void Jukebox::cannotPlay(int code) {
    timer_->stop();
    Playing = 0;
    setWaitingForSound(false);
    // Nothing plays: the piece stays stopped (or paused) where it was.
    emit transportChanged();
    showNoSound(code);
}

void Jukebox::outputFailed() {
    timer_->stop();
    Playing = 0;
    setWaitingForSound(false);
    // Stopped where it was held: the next Play goes on from there, once there is sound.
    timerTick();
    setTransport(Transport::Loaded);
    showNoSound(seq::kErrHardware);
}

void Jukebox::watchOutput() {
    seq::Player* player = loadedPlayer();
    if (!player)
        return;
    // Told on the engine's thread: looked at on the jukebox's. The jukebox closes the
    // sequencer before it goes, so nothing is posted to it after that.
    Jukebox* to = this;
    player->setOutputListener([to] {
        QMetaObject::invokeMethod(
            to, [to] { to->followOutput(); }, Qt::QueuedConnection);
    });
}

void Jukebox::followOutput() {
    if (ended_)
        return;
    seq::Player* player = loadedPlayer();
    setWaitingForSound(Playing == 1 && player && player->outputStalled());
}

void Jukebox::setWaitingForSound(bool waiting) {
    if (waiting == waitingForSound_)
        return;
    waitingForSound_ = waiting;
    if (waiting)
        qCInfo(lcApp) << "the sound server went away: the piece waits for it";
    else
        qCInfo(lcApp) << "no longer waiting for the sound server";
    emit soundWaitChanged(waiting);
    emit titleChanged();
    emit transportChanged();
}

} // namespace orbelo::app
