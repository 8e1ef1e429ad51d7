#pragma once
// The files a batch of new entries (a drop, a list of another player, the list editor's Add,
// a new list from the command line) did not take, each with its reason: the batch tells the
// user once, when it ends, in one message (Jukebox::tellLeftOut).

#include <QList>
#include <QString>

namespace orbelo::app {

struct LeftOut {
    enum class Why {
        NotMidi,     // no MIDI file
        NotFound,    // not there, or not readable
        NotAFile,    // an M3U entry that names no file of this computer (http://...)
        NulInName,   // an M3U entry whose name holds a NUL byte
        PathTooLong, // longer than the play table keeps (a cut path names another file)
        ListFull,    // the play table holds its 32,767 entries
        TableError,  // another code of the play table (`code`)
    };
    struct File {
        QString name; // the path, or the M3U line as written
        Why why;
        qint16 code = 0; // the play table's code: PathTooLong, ListFull, TableError
    };

    QList<File> files;
    // M3U lists with more entries than a play table holds: only the first ones were read.
    QStringList cutShortLists;

    void add(const QString& name, Why why, qint16 code = 0) { files.append({name, why, code}); }
    bool isEmpty() const { return files.isEmpty() && cutShortLists.isEmpty(); }
    qsizetype count(Why why) const {
        qsizetype n = 0;
        for (const File& f : files)
            n += f.why == why ? 1 : 0;
        return n;
    }
};

} // namespace orbelo::app
