#pragma once
// Level matching: every piece's loudness is measured once, by rendering it offline on a
// thread of its own at the lowest priority, and kept in the user's cache folder
// ($XDG_CACHE_HOME/orbelo32/loudness/, default ~/.cache/orbelo32/loudness/), one small file
// per piece content and SoundFont. The jukebox turns a measurement into the synthesizer's
// gain for that piece (gainFor).

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>

#include "orbelo/outputs/Synth.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orbelo::out {
struct LoudnessResult;
}

namespace orbelo::app {

// orbelo32.conf's reset= (gm, gs, xg, none) as the synthesizer takes it; GM for anything else.
out::SynthReset SynthResetOf(const QString& name);

struct PieceLevel {
    double lufs = 0; // integrated loudness at kMeasureGain; -infinity: silent
    double peak = 0; // the loudest sample before the limiter at kMeasureGain (full scale 1)
};

class LevelMatch : public QObject {
    Q_OBJECT
public:
    // The loudness every piece is brought to at the default volume.
    static constexpr double kTargetLufs = -18;
    // The synthesizer's gain the measurements are made at.
    static constexpr double kMeasureGain = 0.5;

    // `cacheFolder` empty: the user's cache folder. `soundFont` empty: the synthesizer's
    // default; `resetMode` as orbelo32.conf names it. Both are part of what a measurement
    // is kept for.
    LevelMatch(QString cacheFolder, QString soundFont, QString resetMode,
               QObject* parent = nullptr);
    ~LevelMatch() override;

    static QString DefaultFolder();
    const QString& folder() const { return folder_; }

    // The kept measurement of the piece now in `path`, when there is one.
    std::optional<PieceLevel> known(const QString& path);
    // Queues `path` for measuring (unless it is known or queued); `first` puts it ahead of
    // the others.
    void measure(const QString& path, bool first = false);
    // Pieces queued or being measured.
    int pending() const;

    // The gain that plays a piece of `level` at kTargetLufs when `volumeGain` is the default
    // gain `defaultGain` (and proportionally louder or softer at other volumes). A quiet piece
    // is raised no further than its peak reaches the limiter's ceiling; none is raised above
    // kMaxGain.
    static double gainFor(const PieceLevel& level, double volumeGain, double defaultGain);

signals:
    // A piece was measured (or could not be: then it stays unmeasured).
    void measured(const QString& path);

private:
    struct Key {
        QString file; // the cache file of the piece's content and the SoundFont
    };
    std::optional<Key> keyOf(const QString& path);
    QString keptFile(QByteArrayView content) const;
    std::optional<PieceLevel> readKept(const QString& file) const;
    void work();
    void keep(const QString& path, const QString& file, const out::LoudnessResult& result);

    QString folder_;
    QString soundFont_;
    QString resetMode_;
    QString soundFontStamp_; // the SoundFont's path, size and time of change
    // Keys of files already hashed: path -> (size, time of change, key).
    struct Hashed {
        qint64 size = -1;
        qint64 changed = 0;
        Key key;
    };
    QHash<QString, Hashed> hashed_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> queue_;
    QString working_;
    std::atomic<bool> quit_{false};
    std::thread worker_;
};

} // namespace orbelo::app
