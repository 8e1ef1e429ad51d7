#pragma once
// The desktop's player controls (media keys, the panel's player widget): the MPRIS D-Bus
// interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player on the session bus.
//
// MprisPlayer maps the two interfaces onto the jukebox without any bus: a transport call runs
// the jukebox's operation when its state allows it (as the window's button would be enabled),
// Shuffle and LoopStatus switch random and repeat as the Option menu does, Rate moves the
// tempo as the slider does, and the properties are the jukebox's state. Transport calls, OpenUri
// and Quit may ask the user something: they go through the request queue, so they run after the
// caller has its answer (a message box never holds up the bus), one at a time and never while a
// question is open; when the queue is full they are refused (false; on the bus an error
// org.freedesktop.DBus.Error.LimitsExceeded).
// Mpris puts it on the session bus; without a session bus there is none, silently.
//
// `dbus-send` without --print-reply sends a signal, not a method call, unless told
// --type=method_call: key bindings and scripts written that way name the player's bus name as
// the destination and the method as the signal's member. Such signals, addressed to this
// program alone, run the method they name as a call without a reply does.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace orbelo::app {

class BusObject;
class Jukebox;
class RequestQueue;
class MprisPlayer;

// Runs the method of org.mpris.MediaPlayer2 or org.mpris.MediaPlayer2.Player that `message`
// names (interface, member, arguments of the method's types), as the adaptors run a call.
// False when it names none; then nothing happens.
bool RunNamedMethod(MprisPlayer& player, const QDBusMessage& message);

class MprisPlayer : public QObject {
    Q_OBJECT
public:
    // The bounds of Rate: the tempo slider's factor (1 + step/10) runs from 0 to 2; a rate
    // below 0.1 is taken as 0.1, the slider's lowest step that still plays.
    static constexpr double kMinimumRate = 0.1;
    static constexpr double kMaximumRate = 2.0;
    // The track id of "no entry loaded".
    static QString noTrackId() {
        return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    }
    // The track id of play-table entry `index`.
    static QString trackId(int index);

    MprisPlayer(Jukebox& jukebox, RequestQueue& requests, QObject* parent = nullptr);

    // --- org.mpris.MediaPlayer2 -------------------------------------------------------------
    void Raise();
    bool Quit();

    // --- org.mpris.MediaPlayer2.Player: methods ---------------------------------------------
    // Queued; false when refused.
    bool Next();
    bool Previous();
    bool Pause();
    bool PlayPause();
    bool Stop();
    bool Play();
    bool OpenUri(const QString& uri);
    // At once (past the end: Next, queued).
    bool Seek(qint64 offsetUs);
    void SetPosition(const QString& trackId, qint64 positionUs);

    // --- properties -------------------------------------------------------------------------
    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    double rate() const;
    void setRate(double rate);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    qint64 position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    // The jukebox's volume (0 to 1); a value above 1 is taken as 1, below 0 as 0.
    double volume() const;
    void setVolume(double volume);

    // Every property of the Player interface that can change, by its D-Bus name.
    QVariantMap playerProperties() const;

    // Compares the properties with the ones last announced and announces the changes
    // (normally run from the event loop after the window changed).
    void announceChanges();

signals:
    // Player properties whose values changed (PropertiesChanged).
    void playerPropertiesChanged(const QVariantMap& changed);
    // The position jumped (a seek), in microseconds.
    void seeked(qint64 positionUs);

private:
    void scheduleAnnounce();
    // Queues `step` on the request queue; false when it is refused.
    bool request(std::function<void()> step);
    // The loaded entry: its index, or -1 when none is.
    int loadedIndex() const;

    Jukebox& jukebox_;
    RequestQueue& requests_;
    QVariantMap announced_;
    bool announcePending_ = false;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    MprisRootAdaptor(BusObject* object, MprisPlayer& player);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Orbelo32"); }
    QString DesktopEntry() const { return QStringLiteral("orbelo32"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;

public slots:
    void Raise() { player_.Raise(); }
    void Quit();

private:
    BusObject& object_;
    MprisPlayer& player_;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    MprisPlayerAdaptor(BusObject* object, MprisPlayer& player);

    QString PlaybackStatus() const { return player_.playbackStatus(); }
    QString LoopStatus() const { return player_.loopStatus(); }
    void SetLoopStatus(const QString& s) { player_.setLoopStatus(s); }
    double Rate() const { return player_.rate(); }
    void SetRate(double r) { player_.setRate(r); }
    bool Shuffle() const { return player_.shuffle(); }
    void SetShuffle(bool on) { player_.setShuffle(on); }
    QVariantMap Metadata() const { return player_.metadata(); }
    double Volume() const { return player_.volume(); }
    void SetVolume(double v) { player_.setVolume(v); }
    qlonglong Position() const { return player_.position(); }
    double MinimumRate() const { return MprisPlayer::kMinimumRate; }
    double MaximumRate() const { return MprisPlayer::kMaximumRate; }
    bool CanGoNext() const { return player_.canGoNext(); }
    bool CanGoPrevious() const { return player_.canGoPrevious(); }
    bool CanPlay() const { return player_.canPlay(); }
    bool CanPause() const { return player_.canPause(); }
    bool CanSeek() const { return player_.canSeek(); }
    bool CanControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
        player_.SetPosition(TrackId.path(), Position);
    }
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    BusObject& object_;
    MprisPlayer& player_;
};

// The player on the session bus under org.mpris.MediaPlayer2.orbelo32 (a second program
// started with --new-instance: org.mpris.MediaPlayer2.orbelo32.instance<pid>), object
// /org/mpris/MediaPlayer2.
class Mpris {
public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.orbelo32";

    // Null when there is no session bus or the name cannot be had. When the player's name is
    // taken: with `anotherName` (--new-instance) the name of a second instance; without, null,
    // and `nameTaken` is set.
    static std::unique_ptr<Mpris> start(MprisPlayer& player, QDBusConnection connection,
                                        bool anotherName, bool* nameTaken = nullptr);
    ~Mpris();

    QString serviceName() const { return serviceName_; }

private:
    Mpris(MprisPlayer& player, QDBusConnection connection);

    // Takes the signals addressed to the program that name a method (see the top).
    void takeAddressedSignals(MprisPlayer& player);

    QDBusConnection connection_;
    std::unique_ptr<BusObject> object_;
    std::unique_ptr<QObject> signalReceiver_;
    QString serviceName_;
};

} // namespace orbelo::app
