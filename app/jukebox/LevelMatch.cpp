/*
 * Measures each piece's loudness on one background thread and keeps the results in a single cache
 * file, keyed by a hash of the piece's bytes joined with a stamp of the SoundFont and reset mode.
 * Callers queue paths with measure(). The worker thread is started the first time the queue is not
 * empty; it takes paths from the deque under mutex_, hashes the bytes and looks the key up, and
 * only when the key is not kept does it render the song with measureLoudness and keep the result.
 * known() answers from the same index, which is loaded on first use, and falls back to an older
 * version's per-piece file until takeOldFiles has run. The index is held at capacity_ by dropping
 * the entries with the lowest use order. writeCache merges entries another program wrote since the
 * last read or write, and writeMutex_ lets only one save run at a time.
 */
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
#include <cerrno>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelo::app {

// The comparison is case-sensitive: "gs" gives GS, but "GS", an empty name or any other text gives
// GM.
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

// The cache file's first line; a file without it is no cache of ours and is replaced.
constexpr std::string_view kHeader = "orbelo32 loudness 1\n";
// Far above what kCapacity lines take: a larger file is no cache of ours.
constexpr std::size_t kMaxCacheBytes = 64u << 20;
// An older version's file of one measurement: two numbers on one line.
constexpr std::size_t kMaxOldBytes = 256;
// During a long batch the cache file is written at most this often; at its end at once.
constexpr auto kWriteEvery = std::chrono::seconds(60);

// The measuring thread gives way to everything else: the batch scheduling class (never
// preempts another thread on waking) at the lowest nice value, a 70th of a normal thread's
// share when the processor is busy. Not the idle class: on a machine kept busy by other work
// it would starve, and the pieces would never be measured.
void lowestPriority() {
    // SCHED_BATCH takes only priority 0, which the zeroed sched_param supplies. The return values
    // are not checked, so if a call fails the thread keeps its default priority.
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

// Exactly the 40 lowercase hex digits that keyOf produces; a name with an uppercase digit or of
// any other length is not a key.
bool isHexKey(std::string_view name) {
    return name.size() == 40 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isHexKey(QStringView name) {
    // The size is checked before converting. A character outside Latin-1 becomes '?' in toLatin1
    // and then fails the digit test.
    return name.size() == 40 && isHexKey(std::string_view(name.toLatin1()));
}

// A measurement as it may be kept: a number (or silence) for the loudness, a peak >= 0.
bool plausible(const PieceLevel& level) {
    // Silence (-inf loudness) passes, but NaN and +inf fail the `<= 20` test. A NaN peak fails `>=
    // 0`.
    return !std::isnan(level.lufs) && level.lufs <= 20 && level.peak >= 0 &&
           std::isfinite(level.peak);
}

bool parseLufs(std::string_view text, double& lufs) {
    // "-inf" is the form that lufsText and appendLine write for silence.
    if (text == "-inf") {
        lufs = -INFINITY;
        return true;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lufs);
    // The whole text must be consumed, so "-12.5x" or "-12.5 " fails.
    return error == std::errc() && end == text.data() + text.size();
}

// As with parseLufs, trailing text fails. For the unsigned use order, a leading '-' or a value out
// of range also fails.
template <typename Number> bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

QByteArray lufsText(double lufs) {
    // The same form as the cache file's loudness field, used here only for the log line.
    return std::isfinite(lufs) ? QByteArray::number(lufs, 'f', 2) : QByteArray("-inf");
}

// A line of the cache file.
void appendLine(std::string& text, const QByteArray& key, const PieceLevel& level,
                std::uint64_t used) {
    // The line is "<key> <lufs, 2 decimals or -inf> <peak, 6 significant digits> <use order>\n",
    // for example a 40-digit key followed by " -23.41 0.812345 17".
    char line[160];
    char* at = std::copy(key.cbegin(), key.cend(), line);
    *at++ = ' ';
    if (std::isfinite(level.lufs))
        at = std::to_chars(at, std::end(line), level.lufs, std::chars_format::fixed, 2).ptr;
    else
        at = std::copy_n("-inf", 4, at);
    *at++ = ' ';
    // Only 6 significant digits are written, so a peak read back can differ slightly from the
    // value measured.
    at = std::to_chars(at, std::end(line), level.peak, std::chars_format::general, 6).ptr;
    *at++ = ' ';
    at = std::to_chars(at, std::end(line), used).ptr;
    *at++ = '\n';
    text.append(line, at);
}

} // namespace

LevelMatch::LevelMatch(QString cacheFolder, QString soundFont, QString resetMode, QObject* parent)
    : QObject(parent), folder_(cacheFolder.isEmpty() ? DefaultFolder() : std::move(cacheFolder)),
      soundFont_(std::move(soundFont)), resetMode_(std::move(resetMode)) {
    // The stamp is taken now so that setSoundFont can tell whether a later call changes anything.
    fontStamp_ = fontStampOf(soundFont_, resetMode_);
}

LevelMatch::~LevelMatch() {
    {
        // quit_ and cancel_ are set under the lock so the worker either sees them before it waits
        // or is woken by the notify below. cancel_ stops a render that is under way. Clearing the
        // queue makes pending() drop.
        std::lock_guard lock(mutex_);
        quit_.store(true);
        cancel_.store(true);
        queue_.clear();
        queuedSet_.clear();
    }
    wake_.notify_all();
    // The join comes before writeCache so the final write holds the worker's last measurement and
    // every change in use order (touched_).
    if (worker_.joinable())
        worker_.join();
    writeCache();
}

QString LevelMatch::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, so a value of "cache" gives ~/.cache.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/orbelo32/loudness");
}

QString LevelMatch::cacheFile() const {
    return folder_ + u'/' + QLatin1StringView(kCacheFileName);
}

QString LevelMatch::fontStampOf(const QString& soundFont, const QString& resetMode) {
    // An empty name stands for the synthesizer's default file, so replacing that file also changes
    // the stamp.
    const QString font =
        soundFont.isEmpty() ? QString::fromStdString(out::defaultSoundFont()) : soundFont;
    const QFileInfo info(font);
    // For example "/path/font.sf2|1048576|<ms>|gs". A change of size, time or reset gives a new
    // stamp, so older measurements stop matching while staying in the index.
    return info.absoluteFilePath() + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' + resetMode;
}

QByteArray LevelMatch::digestOf(QByteArrayView content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

QByteArray LevelMatch::keyOf(const QByteArray& digest, const QString& fontStamp) {
    // The content digest and the stamp are hashed together, so the same bytes under another
    // SoundFont get another key. The 64 hex digits of the SHA-256 are cut to their first 40.
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(digest);
    key.addData(fontStamp.toUtf8());
    return key.result().toHex().left(40);
}

LevelMatch::DiskStamp LevelMatch::diskStampOf(const QString& file) {
    struct stat st {};
    // When stat fails, the stamp keeps size -1, which writeCache reads as "no file on disk" and
    // does not merge.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    // The time is in nanoseconds, so two saves within the same second still give different stamps.
    return {st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino)};
}

bool LevelMatch::readCacheFile(const QString& file, Index& index) {
    std::string text;
    const int error =
        base::readRegularFile(QFile::encodeName(file).toStdString(), kMaxCacheBytes, text);
    // A missing file is the normal first run and is not logged.
    if (error == ENOENT)
        return false;
    // An unreadable file, one larger than kMaxCacheBytes, or one without the header yields an
    // empty index. The next write then replaces it.
    if (error != 0 || !std::string_view(text).starts_with(kHeader)) {
        qCInfo(lcApp).noquote() << "loudness:" << file
                                << "is no cache of measurements; it is measured afresh";
        return false;
    }
    // Each line: the key, the loudness, the peak, the order of use. A broken line is left out.
    int broken = 0;
    // The estimate is about 64 bytes per line.
    index.reserve(index.size() + qsizetype(text.size() / 64));
    std::string_view rest = std::string_view(text).substr(kHeader.size());
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        // A last line without '\n' is still parsed, while a final '\n' ends the loop with nothing
        // left. A blank line in the middle counts as broken.
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        std::string_view fields[4];
        std::size_t n = 0;
        // Up to five fields are counted so that a line with more than four is caught (n == 5). Two
        // adjacent spaces make an empty field, which then fails to parse.
        for (std::string_view left = line; n <= 4;) {
            const std::size_t space = left.find(' ');
            if (n < 4)
                fields[n] = left.substr(0, space);
            ++n;
            if (space == std::string_view::npos)
                break;
            left = left.substr(space + 1);
        }
        Kept kept;
        if (n != 4 || !isHexKey(fields[0]) || !parseLufs(fields[1], kept.level.lufs) ||
            !parseNumber(fields[2], kept.level.peak) || !plausible(kept.level) ||
            !parseNumber(fields[3], kept.used)) {
            ++broken;
            continue;
        }
        const QByteArray key(fields[0].data(), qsizetype(fields[0].size()));
        const auto at = index.constFind(key);
        // When a key appears twice, the line with the higher use order wins.
        if (at == index.cend() || at->used < kept.used)
            index.insert(key, kept);
    }
    if (broken > 0)
        qCInfo(lcApp).noquote() << "loudness:" << broken << "broken lines left out of" << file;
    return true;
}

std::optional<PieceLevel> LevelMatch::readOldKept(const QString& file) {
    std::string text;
    // A missing or unreadable file, or one larger than kMaxOldBytes, is no measurement.
    if (base::readRegularFile(QFile::encodeName(file).toStdString(), kMaxOldBytes, text) != 0)
        return std::nullopt;
    // Empty parts are skipped, and trimmed() drops the line's '\n', so "-20.00  0.5\n" gives the
    // two numbers.
    const QStringList parts = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
                                  .split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    PieceLevel level;
    const std::string lufs = parts[0].trimmed().toStdString();
    const std::string peak = parts[1].trimmed().toStdString();
    if (!parseLufs(lufs, level.lufs) || !parseNumber(peak, level.peak) || !plausible(level))
        return std::nullopt;
    return level;
}

std::optional<QByteArray> LevelMatch::contentDigest(const QString& path) {
    const QFileInfo info(path);
    // A missing path or a folder gives nullopt and is not remembered in hashed_.
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    const qint64 changed = info.lastModified().toMSecsSinceEpoch();
    {
        std::lock_guard lock(mutex_);
        const auto it = hashed_.constFind(path);
        // A change of size or modification time makes the file be read and hashed again.
        if (it != hashed_.cend() && it->size == size && it->changed == changed)
            return it->digest;
    }
    // The read and the hash run outside the lock, so other callers are not blocked by file I/O.
    std::string bytes;
    if (base::readRegularFile(QFile::encodeName(path).toStdString(), seq::kMaxSongFileBytes,
                              bytes) != 0)
        return std::nullopt;
    QByteArray digest = digestOf(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    std::lock_guard lock(mutex_);
    hashed_.insert(path, {size, changed, digest});
    return digest;
}

void LevelMatch::loadLocked() {
    if (loaded_)
        return;
    // loaded_ is set before reading, so a missing or broken file is read only once.
    loaded_ = true;
    // The stamp is taken before reading, so writeCache can tell whether another program has
    // changed the file since.
    diskStamp_ = diskStampOf(cacheFile());
    readCacheFile(cacheFile(), index_);
    // New uses continue after the highest use order read, so they rank as the most recent.
    for (const Kept& k : std::as_const(index_))
        lastUse_ = std::max(lastUse_, k.used);
    // With slack 0, a file holding more than capacity_ entries, for example one written under a
    // larger capacity, is cut at once.
    pruneLocked(0);
}

const LevelMatch::Kept* LevelMatch::findLocked(const QByteArray& key) {
    loadLocked();
    const auto it = index_.find(key);
    if (it == index_.end())
        return nullptr;
    // A hit moves the entry to most recent. touched_ alone never starts a write from the worker,
    // but it is saved by the next write or by the destructor.
    it->used = ++lastUse_;
    touched_ = true;
    return &*it;
}

void LevelMatch::keepLocked(const QByteArray& key, const PieceLevel& level, std::uint64_t used) {
    loadLocked();
    index_.insert(key, {level, used});
    dirty_ = true;
    // Made room for in steps of an eighth: each step looks at every measurement.
    pruneLocked(capacity_ / 8);
}

void LevelMatch::pruneLocked(int slack) {
    if (index_.size() <= qsizetype(capacity_) + slack)
        return;
    std::vector<std::pair<std::uint64_t, QByteArray>> byUse;
    byUse.reserve(std::size_t(index_.size()));
    for (auto it = index_.cbegin(); it != index_.cend(); ++it)
        byUse.emplace_back(it->used, it.key());
    // For example, with 10 entries and a capacity of 8, `out` is the third element. nth_element
    // puts the two lowest use orders before it (ties broken by key), and those two are removed.
    const auto out = byUse.begin() + std::ptrdiff_t(byUse.size() - std::size_t(capacity_));
    std::nth_element(byUse.begin(), out, byUse.end());
    for (auto it = byUse.begin(); it != out; ++it)
        index_.remove(it->second);
    dirty_ = true;
}

// Returns nullopt when the path is not a readable file.
std::optional<PieceLevel> LevelMatch::known(const QString& path) {
    const std::optional<QByteArray> digest = contentDigest(path);
    if (!digest)
        return std::nullopt;
    QString oldFile;
    {
        std::lock_guard lock(mutex_);
        // The key is built under the lock because setSoundFont may change fontStamp_.
        const QByteArray key = keyOf(*digest, fontStamp_);
        if (const Kept* kept = findLocked(key))
            return kept->level;
        if (oldTaken_)
            return std::nullopt;
        // The older version named each file by the key itself; it is read outside the lock.
        oldFile = folder_ + u'/' + QString::fromLatin1(key);
    }
    // Until the measuring thread has taken them in: an older version's file of the piece.
    return readOldKept(oldFile);
}

void LevelMatch::setSoundFont(const QString& soundFont) {
    // The stamp is computed outside the lock because it stats the file. The same path with a file
    // changed on disk counts as a change.
    const QString stamp = fontStampOf(soundFont, resetMode_);
    std::lock_guard lock(mutex_);
    if (soundFont == soundFont_ && stamp == fontStamp_)
        return;
    soundFont_ = soundFont;
    fontStamp_ = stamp;
    // The piece being measured would be kept under the old stamp. The cancel makes measureOne
    // return false, and the piece goes to the back of the queue. Pieces already queued get the new
    // font when they are taken.
    if (!working_.isEmpty()) {
        cancel_.store(true);
        if (!queuedSet_.contains(working_)) {
            queue_.push_back(working_);
            queuedSet_.insert(working_);
        }
    }
}

void LevelMatch::enqueueLocked(const QString& path, bool first) {
    if (path.isEmpty())
        return;
    if (queuedSet_.contains(path)) {
        if (!first)
            return;
        // Once per piece loaded: a walk of the queue is fine here.
        queue_.erase(std::find(queue_.begin(), queue_.end(), path));
    } else if (path == working_) {
        // A piece already being measured is not queued again, even with `first`.
        return;
    } else {
        queuedSet_.insert(path);
    }
    if (first)
        queue_.push_front(path);
    else
        queue_.push_back(path);
}

// Only the first call with a non-empty queue starts the thread; the joinable check under the lock
// keeps it to one thread. The thread ends only on quit.
void LevelMatch::measure(const QString& path, bool first) {
    {
        std::lock_guard lock(mutex_);
        enqueueLocked(path, first);
        if (!worker_.joinable() && !queue_.empty())
            worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

void LevelMatch::measure(const QStringList& paths) {
    {
        std::lock_guard lock(mutex_);
        queuedSet_.reserve(queuedSet_.size() + paths.size());
        // Each path is appended unless it is already queued, so a duplicate in `paths` keeps its
        // first place.
        for (const QString& path : paths)
            enqueueLocked(path, false);
        if (!worker_.joinable() && !queue_.empty())
            worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

int LevelMatch::pending() const {
    std::lock_guard lock(mutex_);
    // For example, 3 queued and one being measured give 4.
    return static_cast<int>(queue_.size()) + (working_.isEmpty() ? 0 : 1);
}

void LevelMatch::setCapacity(int capacity) {
    std::lock_guard lock(mutex_);
    // A capacity below 1 becomes 1. Entries are removed only at the next keep, load or write.
    capacity_ = std::max(1, capacity);
}

void LevelMatch::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        // While held, the worker's wait condition stays false. The notify lets a release take
        // effect at once.
        held_ = held;
    }
    wake_.notify_one();
}

QStringList LevelMatch::queued() const {
    std::lock_guard lock(mutex_);
    // The queue in order; the piece being measured is not included.
    return QStringList(queue_.begin(), queue_.end());
}

void LevelMatch::work() {
    lowestPriority();
    // Runs once, at low priority, before the first piece. Until it finishes, known() reads the
    // older files itself.
    takeOldFiles();
    while (true) {
        QString path;
        QString fontStamp;
        out::SynthOptions options;
        options.gain = kMeasureGain;
        {
            std::unique_lock lock(mutex_);
            // working_ is cleared before waiting so pending() no longer counts the piece just
            // finished.
            working_.clear();
            // quit_ wins over a non-empty queue.
            wake_.wait(lock, [this] { return quit_.load() || (!held_ && !queue_.empty()); });
            if (quit_.load())
                return;
            path = queue_.front();
            queue_.pop_front();
            queuedSet_.remove(path);
            working_ = path;
            // Resets a cancel left from the previous piece. The font, reset and stamp are copied
            // together, so the render and its key match even if setSoundFont runs in the meantime.
            cancel_.store(false);
            options.soundFont = soundFont_.toStdString();
            options.reset = SynthResetOf(resetMode_);
            fontStamp = fontStamp_;
        }
        // False only when the render was stopped, either by the destructor (quit_) or by
        // setSoundFont.
        if (!measureOne(path, options, fontStamp)) {
            if (quit_.load())
                return;
            continue; // stopped for another SoundFont: the piece is queued again
        }
        // The signal is emitted on the object's own thread; `path` is captured by value.
        QMetaObject::invokeMethod(
            this, [this, path] { emit measured(path); }, Qt::QueuedConnection);
        bool write = false;
        {
            std::lock_guard lock(mutex_);
            // A write happens only when something new was kept, and then when the queue is
            // drained, the queue is held, or kWriteEvery has passed since the last write.
            write = dirty_ && (queue_.empty() || held_ ||
                               std::chrono::steady_clock::now() - lastWrite_ >= kWriteEvery);
        }
        if (write)
            writeCache();
    }
}

bool LevelMatch::measureOne(const QString& path, const out::SynthOptions& options,
                            const QString& fontStamp) {
    // A piece already hashed at its size and time is known without reading it again.
    const QFileInfo info(path);
    const qint64 size = info.size();
    const qint64 changed = info.lastModified().toMSecsSinceEpoch();
    {
        std::lock_guard lock(mutex_);
        const auto it = hashed_.constFind(path);
        // isFile is checked so a removed file is not answered from hashed_. findLocked also marks
        // the entry as used.
        if (info.isFile() && it != hashed_.cend() && it->size == size && it->changed == changed &&
            findLocked(keyOf(it->digest, fontStamp)))
            return true;
    }
    // What is measured is what is kept: the key comes from the bytes read for measuring.
    std::vector<std::uint8_t> bytes;
    if (base::readRegularFile(QFile::encodeName(path).toStdString(), seq::kMaxSongFileBytes,
                              bytes) != 0) {
        qCInfo(lcApp).noquote() << "loudness: cannot read" << path;
        // An unreadable piece returns true: it counts as done, `measured` is emitted, and it is
        // not queued again.
        return true;
    }
    const QByteArray digest = digestOf(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const QByteArray key = keyOf(digest, fontStamp);
    {
        std::lock_guard lock(mutex_);
        hashed_.insert(path, {size, changed, digest});
        // The key may already be kept, for example from an older version's file or from the same
        // bytes under another path.
        if (findLocked(key))
            return true;
    }
    auto song = std::make_shared<seq::Song>();
    if (seq::readSong(bytes, *song) != seq::kOk) {
        qCInfo(lcApp).noquote() << "loudness: cannot read" << path;
        return true;
    }
    const out::LoudnessResult r = out::measureLoudness(std::move(song), options, &cancel_);
    // Stopped: nothing is kept and false is returned.
    if (r.stopped)
        return false;
    if (r.error != 0) {
        qCInfo(lcApp).noquote() << "loudness: cannot measure" << path << ":" << r.message.c_str();
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        // The use order is taken under the lock, so this measurement ranks as the newest.
        keepLocked(key, {r.lufs, r.peak}, ++lastUse_);
    }
    qCInfo(lcApp).noquote() << "loudness:" << path << lufsText(r.lufs)
                            << QByteArray::number(r.peak, 'g', 6);
    return true;
}

void LevelMatch::takeOldFiles() {
    // Oldest first: they make room first when there are more than the cache keeps.
    const QFileInfoList files =
        QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    // Temporary names are "." + 40-digit key + "." + 6 characters, 48 in all. Only those older
    // than kStaleTemporarySeconds are removed, since a younger one may belong to a save still
    // running.
    const QDateTime stale = QDateTime::currentDateTime().addSecs(-base::kStaleTemporarySeconds);
    QStringList taken;
    for (const QFileInfo& info : files) {
        if (quit_.load())
            return; // those taken so far are written at the end; the rest next time
        const QString name = info.fileName();
        // A file named by a key is removed after the write even when its content is not a valid
        // measurement.
        if (isHexKey(name)) {
            if (const std::optional<PieceLevel> level = readOldKept(info.filePath())) {
                std::lock_guard lock(mutex_);
                loadLocked();
                // An entry already in the index keeps its own measurement.
                if (!index_.contains(name.toLatin1()))
                    keepLocked(name.toLatin1(), *level, ++lastUse_);
            }
            taken << info.filePath();
        } else if (name.size() == 48 && name.startsWith(u'.') && name[41] == u'.' &&
                   isHexKey(QStringView(name).mid(1, 40)) && info.lastModified() < stale) {
            // Left by a save of an older version that was killed.
            taken << info.filePath();
        }
    }
    if (!taken.isEmpty()) {
        // When nothing is dirty, every old key was already kept and the files can go at once.
        // Otherwise they are removed only after a successful write, so a failed save leaves them
        // for the next run.
        bool written = true;
        {
            std::lock_guard lock(mutex_);
            written = !dirty_;
        }
        if (!written)
            written = writeCache();
        if (written) {
            for (const QString& file : std::as_const(taken))
                QFile::remove(file);
            qCInfo(lcApp).noquote()
                << "loudness:" << taken.size() << "files of an older version's cache taken into"
                << cacheFile();
        }
    }
    std::lock_guard lock(mutex_);
    // Not reached when quit_ stopped the walk, so known() still reads the old files in that case.
    oldTaken_ = true;
}

bool LevelMatch::writeCache() {
    std::lock_guard writing(writeMutex_);
    const QString file = cacheFile();
    const DiskStamp onDisk = diskStampOf(file);
    bool merge = false;
    {
        std::lock_guard lock(mutex_);
        // Nothing new and no change in use order: there is nothing to write, and that counts as
        // success.
        if (!dirty_ && !touched_)
            return true;
        // Another program (a second window) wrote it since: its measurements are kept too.
        merge = onDisk.size >= 0 && !(onDisk == diskStamp_);
    }
    Index theirs;
    if (merge)
        readCacheFile(file, theirs);
    std::string text;
    {
        std::lock_guard lock(mutex_);
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            // For keys both sides hold, ours win, use order included. lastUse_ is raised so our
            // later uses still rank as the newest.
            if (!index_.contains(it.key())) {
                index_.insert(it.key(), *it);
                lastUse_ = std::max(lastUse_, it->used);
            }
        }
        pruneLocked(0);
        text.reserve(std::size_t(index_.size()) * 72 + kHeader.size());
        text.append(kHeader);
        for (auto it = index_.cbegin(); it != index_.cend(); ++it)
            appendLine(text, it.key(), it->level, it->used);
        // The flags are cleared before saving. A failed save sets dirty_ again so the next write
        // retries.
        dirty_ = touched_ = false;
    }
    // The folder is created for the first save.
    QDir().mkpath(folder_);
    const base::SaveResult saved =
        base::saveFile(QFile::encodeName(file).toStdString(), std::string_view(text));
    std::lock_guard lock(mutex_);
    lastWrite_ = std::chrono::steady_clock::now();
    if (!saved.ok()) {
        // Only the first of a run of failures is logged; a success resets this.
        if (!writeFailed_)
            qCWarning(lcApp).noquote() << "loudness: cannot keep the measurements in" << file << ":"
                                       << base::describe(saved).c_str();
        writeFailed_ = true;
        dirty_ = true;
        return false;
    }
    writeFailed_ = false;
    // The stamp is taken after our own save, so the next write does not take it for another
    // program's change.
    diskStamp_ = diskStampOf(file);
    return true;
}

double LevelMatch::gainFor(const PieceLevel& level, double volumeGain, double defaultGain) {
    // A silent piece, or a defaultGain that is not positive (or is NaN), plays at volumeGain
    // unchanged.
    if (!std::isfinite(level.lufs) || !(defaultGain > 0))
        return volumeGain;
    // For example, a piece at -24 LUFS gives a 6 dB raise, and one at -12 LUFS a 6 dB cut (factor
    // below 1).
    double factor = out::dbToGain(kTargetLufs - level.lufs);
    if (factor > 1 && level.peak > 0)
        factor = std::max(1.0, std::min(factor, out::limiterCeiling() / level.peak));
    // At the default volume the piece plays at kMeasureGain * factor.
    return std::clamp(kMeasureGain * factor * volumeGain / defaultGain, 0.0, out::kMaxGain);
}

} // namespace orbelo::app
