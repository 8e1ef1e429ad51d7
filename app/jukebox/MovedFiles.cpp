#include "jukebox/MovedFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <deque>

namespace orbelo::app {

namespace {

QStringList componentsOf(const QString& path) {
    return QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
}

// How many components the two paths share at their ends (the file name is the first).
int sharedTail(const QStringList& a, const QStringList& b) {
    int n = 0;
    for (auto i = a.size() - 1, j = b.size() - 1; i >= 0 && j >= 0 && a[i] == b[j]; --i, --j)
        ++n;
    return n;
}

struct Missing {
    QString path; // as the list names it
    QStringList components;
};

} // namespace

QString MovedSearchResult::fileFor(const QString& oldPath) const {
    return found.value(oldPath, oldPath);
}

MovedSearchResult FindMovedFiles(const QStringList& paths, const QString& root,
                                 const MovedSearchLimits& limits, const std::atomic<bool>* cancel) {
    MovedSearchResult result;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (limits.beforeSearch)
        limits.beforeSearch();

    // Which files are missing; the files that are there are never given to another entry.
    QSet<QString> present;
    std::vector<Missing> missing;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        if (QFileInfo::exists(path))
            present.insert(QDir::cleanPath(path));
        else
            missing.push_back({path, componentsOf(path)});
        if (cancelled())
            break;
    }
    if (missing.empty())
        return result;

    // The missing entries by file name.
    QHash<QString, std::vector<int>> wanted;
    for (int m = 0; m < int(missing.size()); ++m) {
        if (!missing[m].components.isEmpty())
            wanted[missing[m].components.constLast()].push_back(m);
    }

    // One walk, breadth first, for every name at once; linked and hidden folders are not
    // entered (a link can lead back up, and no music lives in a program's dot folder).
    QHash<QString, QStringList> candidates;
    if (!root.isEmpty() && QFileInfo(root).isDir()) {
        const auto start = std::chrono::steady_clock::now();
        std::deque<QString> folders{QDir::cleanPath(QFileInfo(root).absoluteFilePath())};
        while (!folders.empty()) {
            if (result.foldersSeen >= limits.maxFolders || cancelled() ||
                std::chrono::steady_clock::now() - start > limits.maxTime) {
                result.complete = false;
                break;
            }
            const QString folder = std::move(folders.front());
            folders.pop_front();
            ++result.foldersSeen;
            QStringList subfolders;
            QDirIterator it(folder,
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            while (it.hasNext()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                const QString name = info.fileName();
                if (info.isDir()) {
                    if (!info.isSymLink() && !name.startsWith(u'.'))
                        subfolders.append(info.filePath());
                } else if (wanted.contains(name) && info.isFile()) {
                    const QString file = QDir::cleanPath(info.filePath());
                    if (!present.contains(file))
                        candidates[name].append(file);
                }
            }
            // Each folder's subfolders in name order: the same tree is walked the same way.
            subfolders.sort();
            for (QString& sub : subfolders)
                folders.push_back(std::move(sub));
        }
    } else {
        result.complete = root.isEmpty();
    }

    // The evidence of each missing entry for each candidate: the length of the tail they
    // share.
    std::vector<QString> chosen(missing.size());
    QSet<QString> taken;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QStringList& files = candidates.value(it.key());
        const std::vector<int>& entries = it.value();
        // Entries whose best candidate shares more than the name, alone at that length, and
        // shares it with no other entry of the name as far.
        for (const int m : entries) {
            int best = 0;
            int bestCount = 0;
            QString bestFile;
            for (const QString& file : files) {
                const int s = sharedTail(missing[m].components, componentsOf(file));
                if (s > best) {
                    best = s;
                    bestCount = 1;
                    bestFile = file;
                } else if (s == best) {
                    ++bestCount;
                }
            }
            if (best < 2 || bestCount != 1)
                continue;
            const QStringList fileParts = componentsOf(bestFile);
            const bool alone = std::none_of(entries.begin(), entries.end(), [&](int other) {
                return other != m && sharedTail(missing[other].components, fileParts) >= best;
            });
            if (alone) {
                chosen[m] = bestFile;
                taken.insert(bestFile);
            }
        }
        // The only file of the name anywhere, for the only entry that wants it.
        if (entries.size() == 1 && chosen[entries.front()].isEmpty() && files.size() == 1 &&
            result.complete && !taken.contains(files.front())) {
            chosen[entries.front()] = files.front();
            taken.insert(files.front());
        }
        for (const int m : entries) {
            if (!chosen[m].isEmpty())
                result.found.insert(missing[m].path, chosen[m]);
            else if (files.isEmpty())
                result.notFound.insert(missing[m].path);
            else
                result.ambiguous.insert(missing[m].path);
        }
    }
    // A path without a name (a folder) is found nowhere.
    for (const Missing& m : missing) {
        if (m.components.isEmpty())
            result.notFound.insert(m.path);
    }
    return result;
}

MovedFiles::MovedFiles(QObject* parent) : QObject(parent) {}

MovedFiles::~MovedFiles() {
    if (cancel_)
        cancel_->store(true);
    join();
}

void MovedFiles::join() {
    if (worker_.joinable())
        worker_.join();
}

void MovedFiles::start(const QStringList& paths, const QString& root) {
    forget();
    searching_ = true;
    const quint64 generation = generation_;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    worker_ = std::thread([this, paths, root, limits = limits_, cancel = cancel_, generation] {
        MovedSearchResult result = FindMovedFiles(paths, root, limits, cancel.get());
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, r = std::move(result)] { finish(generation, r); },
            Qt::QueuedConnection);
    });
}

void MovedFiles::forget() {
    // A search under way is abandoned: its walk ends at the next folder.
    if (cancel_)
        cancel_->store(true);
    join();
    cancel_.reset();
    ++generation_;
    searching_ = false;
    known_ = false;
    result_ = {};
}

void MovedFiles::waitForSearch() {
    join();
}

void MovedFiles::finish(quint64 generation, const MovedSearchResult& result) {
    if (generation != generation_)
        return;
    join();
    searching_ = false;
    known_ = true;
    result_ = result;
    emit searched();
}

} // namespace orbelo::app
