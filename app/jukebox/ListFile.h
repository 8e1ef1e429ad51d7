#pragma once
// A data file as the program read it, and whether the file on disk is still that one.
//
// Reading: the file's bytes are read once (a regular file only: a FIFO or a device is
// refused at once, never waited on) into a private in-memory file that the play table then
// reads by name. The bytes checked are the bytes taken, whatever happens on disk meanwhile.
//
// The stamp (size, modification time, file identity and a hash of the contents) tells later,
// before the list is written back, whether another program changed the file since it was
// read or written here.

#include <QString>
#include <QtGlobal>

namespace orbelo::app {

struct DiskStamp {
    bool known = false; // false: no file was read or written here (nothing to compare)
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    quint64 hash = 0; // of the bytes a data file's reader looks at (see ListSnapshot)
};

enum class DiskChange {
    Same,    // the file is the one read or written here (or nothing to compare)
    Changed, // another program wrote it
    Gone,    // it is no longer there (writing recreates it; nothing of another is lost)
};

class ListSnapshot {
public:
    // Reads `path`; error() is 0 or the errno of the failure.
    explicit ListSnapshot(const QString& path);
    ~ListSnapshot();
    ListSnapshot(const ListSnapshot&) = delete;
    ListSnapshot& operator=(const ListSnapshot&) = delete;

    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }
    // A name the play table can read the private copy by.
    QString readPath() const;
    const DiskStamp& stamp() const { return stamp_; }

private:
    friend DiskStamp StampOf(const QString& path);
    // keepCopy false: only the stamp is taken.
    ListSnapshot(const QString& path, bool keepCopy);

    int fd_ = -1;
    int error_ = 0;
    DiskStamp stamp_;
};

// The stamp of the file at `path` as it is now (known = false when it cannot be read).
DiskStamp StampOf(const QString& path);

// Whether the file at `path` is still the one `remembered` describes. A file whose size,
// time and identity are unchanged is taken as the same without reading it; otherwise its
// contents decide (a file only touched, or written back with the same bytes, is the same).
DiskChange CompareWithDisk(const DiskStamp& remembered, const QString& path);

} // namespace orbelo::app
