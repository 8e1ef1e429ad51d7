#pragma once
// Where each list was closed inside a piece, kept beside the lists in the user's state folder
// ($XDG_STATE_HOME/orbelo32/resume.json, default ~/.local/state/orbelo32/), by the list's
// full path. The data files themselves do not change.

#include <QString>

#include <optional>

namespace orbelo::app {

struct ResumePoint {
    QString list;      // the data file's full path
    qint16 index = -1; // the entry that was loaded
    QString piece;     // its file, to know it is still the same entry
    qint64 ms = 0;     // the position inside it
};

class ResumePoints {
public:
    // `folder` empty: the user's state folder.
    explicit ResumePoints(QString folder = {});

    static QString DefaultFolder();
    QString filePath() const;

    std::optional<ResumePoint> find(const QString& list) const;
    // Replaces the list's point; the file keeps the most recent lists only.
    void remember(const ResumePoint& point) const;

    static constexpr int kKeep = 100;

private:
    QString folder_;
};

} // namespace orbelo::app
