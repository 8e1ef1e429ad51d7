#pragma once
// Level matching: every piece's loudness is measured once, by rendering it offline on a
// thread of its own at the lowest priority, and kept in the user's cache folder
// ($XDG_CACHE_HOME/orbelo32/loudness/, default ~/.cache/orbelo32/loudness/) in one file,
// by piece content and SoundFont, up to kCapacity measurements (those used longest ago make
// room). The jukebox turns a measurement into the synthesizer's gain for that piece
// (gainFor).

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "orbelo/outputs/Synth.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
    // The most measurements kept: twice the longest list, so that a whole list stays kept
    // beside others (some 70 bytes each in the cache file).
    static constexpr int kCapacity = 65536;
    // The cache file's name in the folder.
    static constexpr const char* kCacheFileName = "levels";

    // `cacheFolder` empty: the user's cache folder. `soundFont` empty: the synthesizer's
    // default; `resetMode` as orbelo32.conf names it. Both are part of what a measurement
    // is kept for.
    LevelMatch(QString cacheFolder, QString soundFont, QString resetMode,
               QObject* parent = nullptr);
    // Stops measuring and writes the measurements the cache file does not have yet.
    ~LevelMatch() override;

    static QString DefaultFolder();
    const QString& folder() const { return folder_; }
    QString cacheFile() const;

    // Pieces are measured, and their measurements found, for `soundFont` from now on. Those
    // kept for the old one stay (for a change back); a piece being measured for it is put
    // back in the queue.
    void setSoundFont(const QString& soundFont);

    // The kept measurement of the piece now in `path`, when there is one.
    std::optional<PieceLevel> known(const QString& path);
    // Queues `path` for measuring (unless it is queued or being measured); `first` puts it
    // ahead of the others. Whether it is known already is the measuring thread's to find.
    void measure(const QString& path, bool first = false);
    // Queues `paths` in their order behind those queued (which keep their places).
    void measure(const QStringList& paths);
    // Pieces queued or being measured.
    int pending() const;

    // The gain that plays a piece of `level` at kTargetLufs when `volumeGain` is the default
    // gain `defaultGain` (and proportionally louder or softer at other volumes). A quiet piece
    // is raised no further than its peak reaches the limiter's ceiling; none is raised above
    // kMaxGain.
    static double gainFor(const PieceLevel& level, double volumeGain, double defaultGain);

    // For tests and benchmarks: a smaller capacity; the queue held (nothing is taken from it
    // while held) and looked at.
    void setCapacity(int capacity);
    void hold(bool held);
    QStringList queued() const;

signals:
    // A piece was measured or found known (or could not be: then it stays unmeasured).
    void measured(const QString& path);

private:
    struct Kept {
        PieceLevel level;
        std::uint64_t used = 0; // the order of use: the lowest makes room first
    };
    using Index = QHash<QByteArray, Kept>; // by key: 40 hex digits
    struct Hashed {                        // a file's content digest, by path
        qint64 size = -1;
        qint64 changed = 0;
        QByteArray digest;
    };
    struct DiskStamp { // the cache file as last read or written
        qint64 size = -1;
        qint64 changedNs = 0;
        quint64 inode = 0;
        bool operator==(const DiskStamp&) const = default;
    };

    static QString fontStampOf(const QString& soundFont, const QString& resetMode);
    static QByteArray keyOf(const QByteArray& digest, const QString& fontStamp);
    static QByteArray digestOf(QByteArrayView content);
    static DiskStamp diskStampOf(const QString& file);
    // The cache file's measurements; false when it is missing or is not a cache file.
    static bool readCacheFile(const QString& file, Index& index);
    static std::optional<PieceLevel> readOldKept(const QString& file);
    // The content digest of `path`, read and hashed unless known for its size and time.
    std::optional<QByteArray> contentDigest(const QString& path);

    // With mutex_ held:
    void loadLocked();
    const Kept* findLocked(const QByteArray& key);
    void keepLocked(const QByteArray& key, const PieceLevel& level, std::uint64_t used);
    // Drops the measurements used longest ago once there are more than capacity_ + slack.
    void pruneLocked(int slack);
    void enqueueLocked(const QString& path, bool first);

    void work();
    // Finds `path` known or measures it; false when the measurement was stopped.
    bool measureOne(const QString& path, const out::SynthOptions& options,
                    const QString& fontStamp);
    // Measurements from the per-piece files of older versions go into the cache file; the
    // files are removed once it is written.
    void takeOldFiles();
    // Writes the cache file when it lacks something (another program's additions kept).
    bool writeCache();

    QString folder_;
    int capacity_ = kCapacity;

    mutable std::mutex mutex_;
    QString soundFont_;
    QString resetMode_;
    QString fontStamp_; // the SoundFont's path, size and time of change, and the reset
    QHash<QString, Hashed> hashed_;
    Index index_;
    bool loaded_ = false;
    bool dirty_ = false;       // the index has measurements the cache file lacks
    bool touched_ = false;     // only the order of use changed: written at the end
    bool writeFailed_ = false; // told once in the log
    bool oldTaken_ = false;    // older versions' files are in the index
    std::uint64_t lastUse_ = 0;
    DiskStamp diskStamp_;

    std::condition_variable wake_;
    std::deque<QString> queue_;
    QSet<QString> queuedSet_;
    QString working_;
    bool held_ = false;
    std::atomic<bool> quit_{false};
    std::atomic<bool> cancel_{false}; // the measurement under way is stopped
    std::chrono::steady_clock::time_point lastWrite_{};
    std::mutex writeMutex_; // one write of the cache file at a time
    std::thread worker_;
};

} // namespace orbelo::app
