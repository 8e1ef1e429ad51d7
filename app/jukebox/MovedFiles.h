#pragma once
// Files of a play list that are no longer where the list says, looked for under the list's
// folder: one walk of the folder tree for the whole list, on a thread of its own, bounded in
// folders and in time, its outcome kept for the list (what was not found too).
//
// A file counts as found only on good evidence, so that a list is never fixed onto another
// piece that merely has the same name (albums full of "track01.mid"):
//  - a file of the same name whose folders end as the old path's did (the same folder name at
//    least, or a longer tail of the old path), the one that shares the longest tail, and no
//    other missing entry shares as long a tail with it; or
//  - the only file of that name in a walk that saw the whole tree, wanted by one missing entry
//    alone.
// A file that an entry of the list already names is never given to another entry. Entries
// with candidates but no such evidence are ambiguous: they stay as they are.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace orbelo::app {

struct MovedSearchLimits {
    int maxFolders = 20000;
    std::chrono::milliseconds maxTime{8000};
    // Runs on the search's thread before it looks at anything (tests hold a search there).
    std::function<void()> beforeSearch;
};

struct MovedSearchResult {
    QHash<QString, QString> found; // old path -> the file that is now the entry's
    QSet<QString> ambiguous;       // old paths with candidates, none of them sure
    QSet<QString> notFound;        // old paths with no file of their name anywhere
    bool complete = true;          // the walk saw every folder under its root
    int foldersSeen = 0;
    // What an entry of `oldPath` plays: the file found for it, else the file it names.
    QString fileFor(const QString& oldPath) const;
    bool isMissing(const QString& oldPath) const {
        return ambiguous.contains(oldPath) || notFound.contains(oldPath);
    }
};

// The search itself, on any thread: which of `paths` are missing, and where they went under
// `root` (empty: nowhere is looked). `cancel`, when set, ends the walk early (the result is
// then incomplete).
MovedSearchResult FindMovedFiles(const QStringList& paths, const QString& root,
                                 const MovedSearchLimits& limits = {},
                                 const std::atomic<bool>* cancel = nullptr);

// The searches of the jukebox's lists: one at a time, on a thread of their own; the outcome
// is announced on the object's own thread.
class MovedFiles : public QObject {
    Q_OBJECT
public:
    explicit MovedFiles(QObject* parent = nullptr);
    ~MovedFiles() override;

    void setLimits(const MovedSearchLimits& limits) { limits_ = limits; }

    // Starts the search of a list's entries (`paths`) under `root`; an unfinished earlier one
    // is abandoned.
    void start(const QStringList& paths, const QString& root);
    // The list went: nothing is known of the next one yet.
    void forget();
    // Waits for a search that runs (tests, and a shutdown that must not leave it behind).
    void waitForSearch();

    bool searching() const { return searching_; }
    // Whether the outcome of the current list's search is there.
    bool known() const { return known_; }
    const MovedSearchResult& result() const { return result_; }

signals:
    // The search of the current list ended; result() holds its outcome.
    void searched();

private:
    void finish(quint64 generation, const MovedSearchResult& result);
    void join();

    MovedSearchLimits limits_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 generation_ = 0;
    bool searching_ = false;
    bool known_ = false;
    MovedSearchResult result_;
};

} // namespace orbelo::app
