#pragma once
// The file picker of the list editor: a drive list, a directory list and a file list, as a
// desktop form runtime offers them. On this system the "drives" are the places a user starts
// from: the root of the file system, the home folder and the mounted removable media.
//
// Each list reports a change of its current value through change(), also when the program
// sets the value (the form runtime runs a control's change handler for a change made by
// code); setting the value it already has reports nothing.

#include <QComboBox>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace orbelo::app {

// "a/b" + "c" -> "a/b/c"; a directory that already ends with the separator (the root) is
// joined without doubling it.
QString joinPath(const QString& directory, const QString& name);

class DriveList : public QComboBox {
    Q_OBJECT
public:
    struct Drive {
        QString label;
        QString root; // absolute, clean, without a trailing separator except "/"
    };

    explicit DriveList(QWidget* parent = nullptr);

    // Root, home and the mounted removable media of this machine, in that order.
    static QList<Drive> machineDrives();
    void setDrives(const QList<Drive>& drives);
    const QList<Drive>& drives() const { return drives_; }

    // The root of the chosen drive.
    QString drive() const;
    // Chooses the drive whose root holds `path` (the longest matching root).
    void setDriveOf(const QString& path);
    // The same without reporting a change (the list only shows where the directory list is).
    void showDriveOf(const QString& path);
    int indexOfPath(const QString& path) const;

signals:
    void change();

private:
    QList<Drive> drives_;
    int last_ = -1;
};

class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Moves to `path`; false (and no change) when it is not a directory that can be listed.
    bool setPath(const QString& path);
    // Lists the directory again (subdirectories made or removed meanwhile).
    void refresh();

signals:
    void change();

private:
    void fill();
    void open(QListWidgetItem* item);

    QString path_;
};

class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const { return path_; }
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    // Patterns separated by ';', matched without regard to case; "*.*" and an empty
    // pattern match every file.
    void setPattern(const QString& pattern);
    void refresh();

    int listCount() const { return count(); }
    QString list(int i) const;
    bool selected(int i) const;
    void setSelected(int i, bool on);

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

} // namespace orbelo::app
