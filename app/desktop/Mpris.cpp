#include "desktop/Mpris.h"

#include "controls/TunestakCalls.h"
#include "desktop/BusObject.h"
#include "desktop/MidiArguments.h"
#include "jukebox/Jukebox.h"
#include "toolkit/Logging.h"
#include "toolkit/RequestQueue.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace orbelo::app {

namespace {

const QString kPlaybackStatus = QStringLiteral("PlaybackStatus");
const QString kLoopStatus = QStringLiteral("LoopStatus");
const QString kRate = QStringLiteral("Rate");
const QString kVolume = QStringLiteral("Volume");
const QString kShuffle = QStringLiteral("Shuffle");
const QString kMetadata = QStringLiteral("Metadata");
const QString kCanGoNext = QStringLiteral("CanGoNext");
const QString kCanGoPrevious = QStringLiteral("CanGoPrevious");
const QString kCanPlay = QStringLiteral("CanPlay");
const QString kCanPause = QStringLiteral("CanPause");
const QString kCanSeek = QStringLiteral("CanSeek");

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Receives the signals addressed to the program that name a method.
class AddressedSignals : public QObject {
    Q_OBJECT
public:
    explicit AddressedSignals(MprisPlayer& player) : player_(player) {}

public slots:
    void received(const QDBusMessage& message) {
        if (!RunNamedMethod(player_, message))
            qCDebug(lcApp) << "MPRIS: a signal that names no method:" << message.interface()
                           << message.member() << message.signature();
    }

private:
    MprisPlayer& player_;
};

} // namespace

// --- MprisPlayer ---------------------------------------------------------------------------

QString MprisPlayer::trackId(int index) {
    return QStringLiteral("/org/orbelo/orbelo32/entry/%1").arg(index);
}

MprisPlayer::MprisPlayer(Jukebox& jukebox, RequestQueue& requests, QObject* parent)
    : QObject(parent), jukebox_(jukebox), requests_(requests) {
    // Whatever moves the play state, the entry, the modes or the tempo: compared after the
    // operation has run, so one that passes through several states announces one change.
    for (auto changed : {&Jukebox::transportChanged, &Jukebox::titleChanged, &Jukebox::modesChanged,
                         &Jukebox::captionChanged})
        connect(&jukebox_, changed, this, &MprisPlayer::scheduleAnnounce);
    connect(&jukebox_, &Jukebox::tempoSliderChanged, this, &MprisPlayer::scheduleAnnounce);
    connect(&jukebox_, &Jukebox::volumeChanged, this, &MprisPlayer::scheduleAnnounce);
    connect(&jukebox_, &Jukebox::textsChanged, this, &MprisPlayer::scheduleAnnounce);
    connect(&jukebox_, &Jukebox::seeked, this, [this](qint64 ms) { emit seeked(ms * 1000); });
    announced_ = playerProperties();
}

void MprisPlayer::scheduleAnnounce() {
    if (announcePending_)
        return;
    announcePending_ = true;
    QTimer::singleShot(0, this, [this] {
        announcePending_ = false;
        announceChanges();
    });
}

void MprisPlayer::announceChanges() {
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (announced_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    announced_ = now;
    if (!changed.isEmpty())
        emit playerPropertiesChanged(changed);
}

bool MprisPlayer::request(std::function<void()> step) {
    if (requests_.add(std::move(step)))
        return true;
    qCDebug(lcApp) << "MPRIS: a call refused," << requests_.waiting() << "requests wait";
    return false;
}

int MprisPlayer::loadedIndex() const {
    if (jukebox_.transport() == Transport::Nothing)
        return -1;
    const int index = jukebox_.PlayIndex;
    if (index < 0 || index >= jukebox_.Stak().GetSize())
        return -1;
    return index;
}

// --- org.mpris.MediaPlayer2 -----------------------------------------------------------------

void MprisPlayer::Raise() {
    jukebox_.requestRaise();
}

bool MprisPlayer::Quit() {
    // A quit from outside: nobody at the window may be there to answer, so the shutdown
    // asks nothing (a list without a name is kept, one changed on disk stays, ours beside),
    // and it does not wait for a message box to be closed either. It runs once the call has
    // its answer.
    QMetaObject::invokeMethod(
        this, [this] { jukebox_.EndWithoutQuestions(); }, Qt::QueuedConnection);
    return true;
}

// --- Player methods -------------------------------------------------------------------------

namespace {

// The jukebox's operation for a transport button, when the button would be enabled (as a
// user's click): nothing otherwise.
void press(Jukebox& jukebox, int button, void (Jukebox::*operation)()) {
    if (!jukebox.hasEnded() && jukebox.enabledControls().buttons[static_cast<std::size_t>(button)])
        (jukebox.*operation)();
}

// The transport bar's buttons, in its order.
enum Button { Prev, Next, Play, Pause, Back, Step, Stop };

} // namespace

bool MprisPlayer::Next() {
    return request([this] { press(jukebox_, Step, &Jukebox::step); });
}

bool MprisPlayer::Previous() {
    return request([this] { press(jukebox_, Back, &Jukebox::back); });
}

bool MprisPlayer::Pause() {
    return request([this] { press(jukebox_, Button::Pause, &Jukebox::pause); });
}

bool MprisPlayer::PlayPause() {
    return request([this] {
        if (jukebox_.Playing == 1)
            press(jukebox_, Button::Pause, &Jukebox::pause);
        else
            press(jukebox_, Button::Play, &Jukebox::play);
    });
}

bool MprisPlayer::Stop() {
    return request([this] { press(jukebox_, Button::Stop, &Jukebox::stop); });
}

bool MprisPlayer::Play() {
    return request([this] { press(jukebox_, Button::Play, &Jukebox::play); });
}

bool MprisPlayer::Seek(qint64 offsetUs) {
    if (!jukebox_.canSeek())
        return true;
    const qint64 to = jukebox_.position() + offsetUs / 1000;
    // Past the end: the next entry, as Next would (it may have to tell the user that the list
    // has ended).
    if (to >= jukebox_.SongLength)
        return Next();
    jukebox_.seekTo(std::max<qint64>(0, to));
    return true;
}

void MprisPlayer::SetPosition(const QString& id, qint64 positionUs) {
    const int index = loadedIndex();
    if (index < 0 || id != trackId(index) || !jukebox_.canSeek())
        return;
    if (positionUs < 0 || positionUs > qint64(jukebox_.SongLength) * 1000)
        return;
    jukebox_.seekTo(positionUs / 1000);
}

bool MprisPlayer::OpenUri(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        qCInfo(lcApp) << "OpenUri: only local files are played:" << uri;
        return true;
    }
    const QString path = url.toLocalFile();
    return request([this, path] {
        if (jukebox_.hasEnded())
            return;
        if (KindOfFile(path) == FileKind::Unreadable) {
            qCInfo(lcApp) << "OpenUri: cannot read" << path;
            return;
        }
        OpenFiles(jukebox_, {path});
    });
}

// --- properties -----------------------------------------------------------------------------

QString MprisPlayer::playbackStatus() const {
    // Held while the sound server is away: what a desktop shows of a player that waits.
    if (jukebox_.waitingForSound())
        return QStringLiteral("Paused");
    switch (jukebox_.transport()) {
    case Transport::Playing:
        return QStringLiteral("Playing");
    case Transport::Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

QString MprisPlayer::loopStatus() const {
    return jukebox_.RepeatMode != 0 ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisPlayer::setLoopStatus(const QString& status) {
    // The program repeats whole lists only: "Track" is taken as "Playlist".
    // Another word changes nothing.
    const bool known = status == u"None" || status == u"Playlist" || status == u"Track";
    const bool on = status != u"None";
    if (known && (jukebox_.RepeatMode != 0) != on)
        jukebox_.toggleRepeat();
    // The caller hears the value that holds now, changed or not.
    emit playerPropertiesChanged({{kLoopStatus, loopStatus()}});
    announced_.insert(kLoopStatus, loopStatus());
}

double MprisPlayer::rate() const {
    return 1.0 + jukebox_.tempoSlider() / 10.0;
}

void MprisPlayer::setRate(double rate) {
    if (!std::isfinite(rate))
        return;
    if (rate <= 0.0) {
        // A rate of 0 is a pause.
        Pause();
        return;
    }
    const double r = std::clamp(rate, kMinimumRate, kMaximumRate);
    const int step = std::clamp(static_cast<int>(std::lround((r - 1.0) * 10.0)), -10, 10);
    // As a move of the tempo slider.
    jukebox_.setTempoSlider(step);
    emit playerPropertiesChanged({{kRate, this->rate()}});
    announced_.insert(kRate, this->rate());
}

bool MprisPlayer::shuffle() const {
    return jukebox_.RandomMode != 0;
}

void MprisPlayer::setShuffle(bool on) {
    // The menu item is off while a piece plays or is paused; so is this.
    if (jukebox_.enabledControls().fileCommands && (jukebox_.RandomMode != 0) != on)
        jukebox_.toggleRandom();
    emit playerPropertiesChanged({{kShuffle, shuffle()}});
    announced_.insert(kShuffle, shuffle());
}

QVariantMap MprisPlayer::metadata() const {
    // While a message box waits for the user, a routine of the program may be between two
    // steps that rely on the play table's current entry: the entry is not looked at then.
    if (QApplication::activeModalWidget() && announced_.contains(kMetadata))
        return announced_.value(kMetadata).toMap();
    const int index = loadedIndex();
    if (index < 0)
        return {
            {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(noTrackId()))}};
    // GetInfo makes the entry current; the current-entry texts are put back, so that a look
    // from outside never changes what a routine of the program reads next.
    TunestakCalls& stak = jukebox_.Stak();
    const QString base = stak.FileBase();
    const QString title = stak.FileTitle();
    const qint32 flag = stak.FileFlag();
    QString path;
    QString entryTitle;
    if (stak.GetInfo(static_cast<qint16>(index)) == 0) {
        path = stak.FileBase();
        entryTitle = stak.FileTitle();
    }
    stak.SetFileBase(base);
    stak.SetFileTitle(title);
    stak.SetFileFlag(flag);

    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId(index))));
    // The entry's own title, else the file's (its first track's name), else the file name.
    const bool loaded = index == jukebox_.PlayIndex;
    const QString fileTitle = loaded ? jukebox_.fileTitle() : QString();
    m.insert(QStringLiteral("xesam:title"), !entryTitle.isEmpty()  ? entryTitle
                                            : !fileTitle.isEmpty() ? fileTitle
                                                                   : QFileInfo(path).fileName());
    // The file's copyright notice as its artist, its text events as comments.
    if (loaded) {
        const seq::SongTexts& texts = jukebox_.songTexts();
        if (!texts.copyright.empty())
            m.insert(QStringLiteral("xesam:artist"),
                     QStringList{QString::fromStdString(texts.copyright)});
        QStringList comments;
        for (const std::string& t : texts.texts)
            if (!t.empty())
                comments.append(QString::fromStdString(t));
        if (!comments.isEmpty())
            m.insert(QStringLiteral("xesam:comment"), comments);
    }
    if (!path.isEmpty())
        m.insert(QStringLiteral("xesam:url"),
                 QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    if (jukebox_.SongLength > 0)
        m.insert(QStringLiteral("mpris:length"), qint64(jukebox_.SongLength) * 1000);
    return m;
}

qint64 MprisPlayer::position() const {
    return jukebox_.position() * 1000;
}

bool MprisPlayer::canGoNext() const {
    return jukebox_.canStep();
}

bool MprisPlayer::canGoPrevious() const {
    return jukebox_.canGoBack();
}

bool MprisPlayer::canPlay() const {
    return loadedIndex() >= 0;
}

bool MprisPlayer::canPause() const {
    return loadedIndex() >= 0;
}

bool MprisPlayer::canSeek() const {
    return jukebox_.canSeek();
}

double MprisPlayer::volume() const {
    return jukebox_.volume();
}

void MprisPlayer::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    jukebox_.setVolume(std::clamp(volume, 0.0, 1.0));
}

QVariantMap MprisPlayer::playerProperties() const {
    QVariantMap m;
    m.insert(kPlaybackStatus, playbackStatus());
    m.insert(kLoopStatus, loopStatus());
    m.insert(kRate, rate());
    m.insert(kVolume, volume());
    m.insert(kShuffle, shuffle());
    m.insert(kMetadata, metadata());
    m.insert(kCanGoNext, canGoNext());
    m.insert(kCanGoPrevious, canGoPrevious());
    m.insert(kCanPlay, canPlay());
    m.insert(kCanPause, canPause());
    m.insert(kCanSeek, canSeek());
    return m;
}

// --- adaptors -------------------------------------------------------------------------------

MprisRootAdaptor::MprisRootAdaptor(BusObject* object, MprisPlayer& player)
    : QDBusAbstractAdaptor(object), object_(*object), player_(player) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("audio/midi"), QStringLiteral("audio/x-midi"),
            QStringLiteral("application/x-orbelo-playlist")};
}

MprisPlayerAdaptor::MprisPlayerAdaptor(BusObject* object, MprisPlayer& player)
    : QDBusAbstractAdaptor(object), object_(*object), player_(player) {
    connect(&player_, &MprisPlayer::seeked, this, [this](qint64 us) { emit Seeked(us); });
}

void MprisRootAdaptor::Quit() {
    object_.answerRequest(player_.Quit());
}

void MprisPlayerAdaptor::Next() {
    object_.answerRequest(player_.Next());
}

void MprisPlayerAdaptor::Previous() {
    object_.answerRequest(player_.Previous());
}

void MprisPlayerAdaptor::Pause() {
    object_.answerRequest(player_.Pause());
}

void MprisPlayerAdaptor::PlayPause() {
    object_.answerRequest(player_.PlayPause());
}

void MprisPlayerAdaptor::Stop() {
    object_.answerRequest(player_.Stop());
}

void MprisPlayerAdaptor::Play() {
    object_.answerRequest(player_.Play());
}

void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    object_.answerRequest(player_.Seek(Offset));
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri) {
    object_.answerRequest(player_.OpenUri(Uri));
}

// --- methods named by a message -----------------------------------------------------------

bool RunNamedMethod(MprisPlayer& player, const QDBusMessage& message) {
    const QString& member = message.member();
    const QString signature = message.signature();
    const QVariantList args = message.arguments();
    if (message.interface() == kRootInterface && signature.isEmpty()) {
        if (member == u"Raise")
            player.Raise();
        else if (member == u"Quit")
            player.Quit();
        else
            return false;
        return true;
    }
    if (message.interface() != kPlayerInterface)
        return false;
    if (signature.isEmpty()) {
        if (member == u"Next")
            player.Next();
        else if (member == u"Previous")
            player.Previous();
        else if (member == u"Pause")
            player.Pause();
        else if (member == u"PlayPause")
            player.PlayPause();
        else if (member == u"Stop")
            player.Stop();
        else if (member == u"Play")
            player.Play();
        else
            return false;
        return true;
    }
    if (member == u"Seek" && signature == u"x") {
        player.Seek(args.at(0).toLongLong());
        return true;
    }
    if (member == u"SetPosition" && signature == u"ox") {
        player.SetPosition(args.at(0).value<QDBusObjectPath>().path(), args.at(1).toLongLong());
        return true;
    }
    if (member == u"OpenUri" && signature == u"s") {
        player.OpenUri(args.at(0).toString());
        return true;
    }
    return false;
}

// --- the bus --------------------------------------------------------------------------------

Mpris::Mpris(MprisPlayer& player, QDBusConnection connection)
    : connection_(std::move(connection)), object_(std::make_unique<BusObject>()) {
    new MprisRootAdaptor(object_.get(), player);
    new MprisPlayerAdaptor(object_.get(), player);
    QObject::connect(&player, &MprisPlayer::playerPropertiesChanged, object_.get(),
                     [this](const QVariantMap& changed) {
                         QDBusMessage signal = QDBusMessage::createSignal(
                             QString::fromLatin1(kObjectPath),
                             QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"));
                         signal << kPlayerInterface << changed << QStringList();
                         connection_.send(signal);
                     });
}

std::unique_ptr<Mpris> Mpris::start(MprisPlayer& player, QDBusConnection connection,
                                    bool anotherName, bool* nameTaken) {
    if (nameTaken)
        *nameTaken = false;
    if (!connection.isConnected())
        return nullptr;
    std::unique_ptr<Mpris> mpris(new Mpris(player, connection));
    if (!connection.registerObject(QString::fromLatin1(kObjectPath), mpris->object_.get(),
                                   QDBusConnection::ExportAdaptors)) {
        qCInfo(lcApp) << "MPRIS: the object path is taken";
        return nullptr;
    }
    // A second instance takes a name of its own, as MPRIS asks of every player.
    const QString name = QString::fromLatin1(kServiceName);
    QStringList candidates{name};
    if (anotherName)
        candidates << name + QStringLiteral(".instance") + QString::number(::getpid());
    for (const QString& candidate : candidates) {
        if (connection.registerService(candidate)) {
            mpris->serviceName_ = candidate;
            mpris->takeAddressedSignals(player);
            return mpris;
        }
    }
    if (nameTaken && !anotherName)
        *nameTaken = connection.interface()->isServiceRegistered(name).value();
    if (nameTaken && *nameTaken)
        qCDebug(lcApp) << "MPRIS: another program has" << name;
    else
        qCInfo(lcApp) << "MPRIS: no bus name";
    connection.unregisterObject(QString::fromLatin1(kObjectPath));
    return nullptr;
}

void Mpris::takeAddressedSignals(MprisPlayer& player) {
    auto receiver = std::make_unique<AddressedSignals>(player);
    const QString path = QString::fromLatin1(kObjectPath);
    for (const QString& interface : {kRootInterface, kPlayerInterface}) {
        if (!connection_.connect(QString(), path, interface, QString(), receiver.get(),
                                 SLOT(received(QDBusMessage)))) {
            qCInfo(lcApp) << "MPRIS: no signals of" << interface;
            continue;
        }
        // Connecting asked the bus for every program's signals of the interface on this path.
        // Only those addressed to this program are wanted, and the bus delivers these without
        // being asked: the rule goes again.
        QDBusMessage remove = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RemoveMatch"));
        remove << QStringLiteral("type='signal',path='%1',interface='%2'").arg(path, interface);
        const QDBusMessage reply = connection_.call(remove);
        if (reply.type() == QDBusMessage::ErrorMessage)
            qCInfo(lcApp) << "MPRIS: other programs' signals still come:" << reply.errorMessage();
    }
    signalReceiver_ = std::move(receiver);
}

Mpris::~Mpris() {
    if (!serviceName_.isEmpty()) {
        connection_.unregisterService(serviceName_);
        connection_.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

} // namespace orbelo::app

#include "Mpris.moc"
