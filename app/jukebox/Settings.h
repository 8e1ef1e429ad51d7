#pragma once
// The program's two settings files, both in the user's configuration folder
// ($XDG_CONFIG_HOME/orbelo32, default ~/.config/orbelo32):
//  - ORBELO.ENV: exactly five lines, the recent data files, oldest first (CR LF ended);
//  - orbelo32.conf: key=value lines for what the menus do not set: the SoundFont, the reset
//    the synthesizer sends between pieces, the port "Mapper" stands for, the mixer program.
// Command-line options override the second file.

#include <QString>
#include <QStringList>

#include <optional>

namespace orbelo::app {

struct ProgramSettings {
    QString soundFont;                        // empty: the sequencer's default
    QString resetMode = QStringLiteral("gm"); // gm, gs, xg or none
    QString mapperPort;                       // empty: the built-in synthesizer
    QString mixer;                            // empty: the first of MixerCandidates() found on PATH
    QString language;                         // lang=: ja or en; empty: Japanese
    // Switches of the menus that are the program's own, not the list's:
    bool resumeInsidePiece = false; // reopen a list inside the piece it was closed in
    bool tray = false;              // an icon in the desktop's tray; closing hides the window
    bool notify = false;            // a desktop notification for each new piece
    bool matchLoudness = false;     // play every piece at the same loudness
    bool keepLoops = false;         // play a piece's loop marks even when the list goes on
    int loopCount = 2;              // how often a marked loop plays before the fade
    bool titlesFromFiles = true;    // files added in the list editor titled by their own title
    double volume = -1;             // 0 to 1 (the synthesizer's gain); < 0: the default
};

// Outcome of writing a file: 0 or the errno of the step that failed.
struct SaveResult {
    int error = 0;
    bool ok() const { return error == 0; }
};

class Settings {
public:
    // `folder` empty: the user's configuration folder.
    explicit Settings(QString folder = {});

    static QString DefaultFolder();
    const QString& folder() const { return folder_; }
    QString envFilePath() const;
    QString confFilePath() const;

    // The first five lines of ORBELO.ENV (fewer when the file is shorter); nothing when the
    // file cannot be read. A line is read as UTF-8, as CP932 when it is not valid UTF-8; a
    // line longer than a path can be, or holding a NUL, reads as empty.
    std::optional<QStringList> readEnvLines() const;
    // Writes exactly five lines (missing paths as empty lines).
    SaveResult writeEnvLines(const QStringList& paths) const;

    // orbelo32.conf; a missing or unreadable file gives the defaults. Unknown keys and bad
    // lines are skipped.
    ProgramSettings readConf() const;
    // Makes orbelo32.conf say `s`. A missing file is written whole, with a comment for each
    // key; an existing one keeps every line as it is (comments, blank lines, unknown keys,
    // the order) but the lines of the keys whose values change, and gains the keys it lacks
    // (UpdateConf). A file that cannot be read whole (over 1 MiB, no permission) is left as it
    // is and its errno returned.
    SaveResult writeConf(const ProgramSettings& s) const;

    // Every file the settings write goes through here: temporary file, checked writes,
    // fsync, rename, folder fsync; the old file stays on failure.
    static SaveResult saveFile(const QString& path, const QByteArray& bytes);

private:
    QString folder_;
};

// Parses the text of orbelo32.conf.
ProgramSettings ParseConf(const QByteArray& text);
// A new orbelo32.conf for `s`, each key with a comment.
QByteArray FormatConf(const ProgramSettings& s);
// The text of orbelo32.conf `text` changed to say `s`: each key whose value (as ParseConf
// reads it) differs gets its value rewritten on its own lines, the key's spelling and the
// line's end kept; a key the text lacks is appended as "key=value"; every other byte stays.
QByteArray UpdateConf(const QByteArray& text, const ProgramSettings& s);

// The mixer programs tried in order when none is set.
QStringList MixerCandidates();

} // namespace orbelo::app
