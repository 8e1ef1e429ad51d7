#include "jukebox/LevelMatch.h"

#include "toolkit/Logging.h"

#include "orbelo/base/AtomicSave.h"
#include "orbelo/base/RegularFile.h"
#include "orbelo/outputs/Loudness.h"
#include "orbelo/outputs/Render.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orbelo::app {

out::SynthReset SynthResetOf(const QString& name) {
    if (name == u"gs")
        return out::SynthReset::GS;
    if (name == u"xg")
        return out::SynthReset::XG;
    if (name == u"none")
        return out::SynthReset::None;
    return out::SynthReset::GM;
}

namespace {

// A kept measurement is two numbers on one line; anything longer is no measurement.
constexpr std::size_t kMaxKeptBytes = 256;

// The measuring thread gives way to everything else: the batch scheduling class (never
// preempts another thread on waking) at the lowest nice value, a 70th of a normal thread's
// share when the processor is busy. Not the idle class: on a machine kept busy by other work
// it would starve, and the pieces would never be measured.
void lowestPriority() {
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

} // namespace

LevelMatch::LevelMatch(QString cacheFolder, QString soundFont, QString resetMode, QObject* parent)
    : QObject(parent), folder_(cacheFolder.isEmpty() ? DefaultFolder() : std::move(cacheFolder)),
      soundFont_(std::move(soundFont)), resetMode_(std::move(resetMode)) {
    const QString font =
        soundFont_.isEmpty() ? QString::fromStdString(out::defaultSoundFont()) : soundFont_;
    const QFileInfo info(font);
    soundFontStamp_ = info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|' +
                      QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' + resetMode_;
}

LevelMatch::~LevelMatch() {
    {
        std::lock_guard lock(mutex_);
        quit_.store(true);
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

QString LevelMatch::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/orbelo32/loudness");
}

QString LevelMatch::keptFile(QByteArrayView content) const {
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    key.addData(soundFontStamp_.toUtf8());
    return folder_ + u'/' + QString::fromLatin1(key.result().toHex().left(40));
}

std::optional<LevelMatch::Key> LevelMatch::keyOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 changed = info.lastModified().toMSecsSinceEpoch();
    auto it = hashed_.find(path);
    if (it != hashed_.end() && it->size == info.size() && it->changed == changed)
        return it->key;
    std::string bytes;
    if (base::readRegularFile(QFile::encodeName(path).toStdString(), seq::kMaxSongFileBytes,
                              bytes) != 0)
        return std::nullopt;
    Key key{keptFile(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))};
    hashed_.insert(path, {info.size(), changed, key});
    return key;
}

std::optional<PieceLevel> LevelMatch::readKept(const QString& file) const {
    std::string text;
    if (base::readRegularFile(QFile::encodeName(file).toStdString(), kMaxKeptBytes, text) != 0)
        return std::nullopt;
    const QStringList parts = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
                                  .split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    bool okLufs = false, okPeak = false;
    PieceLevel level;
    const QString lufs = parts[0].trimmed();
    level.lufs = lufs == u"-inf" ? -INFINITY : lufs.toDouble(&okLufs);
    okLufs = okLufs || lufs == u"-inf";
    level.peak = parts[1].trimmed().toDouble(&okPeak);
    if (!okLufs || !okPeak || std::isnan(level.lufs) || level.lufs > 20 || !(level.peak >= 0) ||
        !std::isfinite(level.peak))
        return std::nullopt;
    return level;
}

std::optional<PieceLevel> LevelMatch::known(const QString& path) {
    const std::optional<Key> key = keyOf(path);
    if (!key)
        return std::nullopt;
    return readKept(key->file);
}

void LevelMatch::measure(const QString& path, bool first) {
    // Whether it is known already is the worker's to find out: reading and hashing every
    // piece of a long list would hold up the window.
    if (path.isEmpty())
        return;
    {
        std::lock_guard lock(mutex_);
        if (working_ == path)
            return;
        auto at = std::find(queue_.begin(), queue_.end(), path);
        if (at != queue_.end()) {
            if (!first)
                return;
            queue_.erase(at);
        }
        if (first)
            queue_.push_front(path);
        else
            queue_.push_back(path);
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

int LevelMatch::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size()) + (working_.isEmpty() ? 0 : 1);
}

void LevelMatch::work() {
    lowestPriority();
    out::SynthOptions options;
    options.soundFont = soundFont_.toStdString();
    options.reset = SynthResetOf(resetMode_);
    options.gain = kMeasureGain;
    while (true) {
        QString path;
        {
            std::unique_lock lock(mutex_);
            working_.clear();
            wake_.wait(lock, [this] { return quit_.load() || !queue_.empty(); });
            if (quit_.load())
                return;
            path = queue_.front();
            queue_.pop_front();
            working_ = path;
        }
        // The piece is read and hashed again here: what is measured is what is kept.
        std::vector<std::uint8_t> bytes;
        auto song = std::make_shared<seq::Song>();
        const int read = base::readRegularFile(QFile::encodeName(path).toStdString(),
                                               seq::kMaxSongFileBytes, bytes);
        if (read != 0 || seq::readSong(bytes, *song) != seq::kOk) {
            qCInfo(lcApp).noquote() << "loudness: cannot read" << path;
            QMetaObject::invokeMethod(
                this, [this, path] { emit measured(path); }, Qt::QueuedConnection);
            continue;
        }
        const QString file = keptFile(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<qsizetype>(bytes.size())));
        if (!readKept(file)) {
            const out::LoudnessResult r = out::measureLoudness(std::move(song), options, &quit_);
            if (r.stopped)
                return;
            keep(path, file, r);
        }
        QMetaObject::invokeMethod(
            this, [this, path] { emit measured(path); }, Qt::QueuedConnection);
    }
}

void LevelMatch::keep(const QString& path, const QString& file, const out::LoudnessResult& r) {
    if (r.error != 0) {
        qCInfo(lcApp).noquote() << "loudness: cannot measure" << path << ":" << r.message.c_str();
        return;
    }
    const QByteArray text =
        (std::isfinite(r.lufs) ? QByteArray::number(r.lufs, 'f', 2) : QByteArray("-inf")) + ' ' +
        QByteArray::number(r.peak, 'g', 6) + '\n';
    QDir().mkpath(folder_);
    const base::SaveResult saved =
        base::saveFile(QFile::encodeName(file).toStdString(),
                       std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!saved.ok())
        qCWarning(lcApp).noquote() << "loudness: cannot keep the measurement in" << file << ":"
                                   << base::describe(saved).c_str();
    qCInfo(lcApp).noquote() << "loudness:" << path << text.trimmed();
}

double LevelMatch::gainFor(const PieceLevel& level, double volumeGain, double defaultGain) {
    if (!std::isfinite(level.lufs) || !(defaultGain > 0))
        return volumeGain;
    double factor = out::dbToGain(kTargetLufs - level.lufs);
    if (factor > 1 && level.peak > 0)
        factor = std::max(1.0, std::min(factor, out::limiterCeiling() / level.peak));
    // At the default volume the piece plays at kMeasureGain * factor.
    return std::clamp(kMeasureGain * factor * volumeGain / defaultGain, 0.0, out::kMaxGain);
}

} // namespace orbelo::app
