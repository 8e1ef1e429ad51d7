/*
 * Reads and writes two files in the user's config folder: ORBELO.ENV, five path lines, and
 * orbelo32.conf, key=value settings. Each file is opened only if it is a regular file, and reads
 * are bounded. kConfKeys is the single table that both writes values (FormatConf through confLine)
 * and compares them (UpdateConf). Writing orbelo32.conf edits an existing file in place, rewriting
 * only the keys whose value changed and appending those it lacks. A missing file is created in
 * full, and a file that cannot be read whole is left alone.
 */
#include "jukebox/Settings.h"

#include "toolkit/Logging.h"

#include "orbelo/base/AtomicSave.h"
#include "orbelo/base/RegularFile.h"
#include "orbelo/playtable/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace orbelo::app {

namespace {

// Longer lines are not paths (PATH_MAX).
constexpr qsizetype kMaxLineBytes = 4096;
// orbelo32.conf is read this far and no further; a larger file is never rewritten.
constexpr qsizetype kMaxConfBytes = 1 << 20;

// One trailing CR is removed. A line longer than kMaxLineBytes, or one holding a NUL, becomes an
// empty string.
QString decodeLine(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > kMaxLineBytes || line.contains('\0'))
        return {};
    const std::string text =
        orbelo::playtable::decodeText(std::string_view(line.constData(), line.size()));
    return QString::fromStdString(text);
}

} // namespace

Settings::Settings(QString folder) : folder_(folder.isEmpty() ? DefaultFolder() : folder) {}

QString Settings::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/orbelo32");
}

QString Settings::envFilePath() const {
    return folder_ + QStringLiteral("/ORBELO.ENV");
}

QString Settings::confFilePath() const {
    return folder_ + QStringLiteral("/orbelo32.conf");
}

namespace {

// Opens a settings file to read: a regular file only (a FIFO or a device in its place is
// never waited on).
bool openSettingsFile(QFile& f, const QString& path) {
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return false;
    // AutoCloseHandle hands the descriptor to QFile. If the open fails, it is still ours and is
    // closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

std::optional<QStringList> Settings::readEnvLines() const {
    QFile f;
    if (!openSettingsFile(f, envFilePath()))
        return std::nullopt;
    // CR, LF and CR LF each end a line (files written on any system). A line longer than a
    // path is read as an empty one, and costs no memory.
    QStringList lines;
    QByteArray line;
    bool tooLong = false;
    bool afterCR = false;
    auto endLine = [&] {
        lines.append(tooLong ? QString() : decodeLine(line));
        line.clear();
        tooLong = false;
    };
    char c = 0;
    // At most five lines are read and the rest of the file is ignored. "a\r\nb\rc\n" gives "a",
    // "b", "c": afterCR swallows the LF of a CR LF, so it adds no empty line.
    while (lines.size() < 5 && f.getChar(&c)) {
        if (afterCR) {
            afterCR = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            afterCR = c == '\r';
            endLine();
        } else if (line.size() < kMaxLineBytes + 1) {
            line += c;
        } else {
            tooLong = true;
        }
    }
    // A last line without a line end is still counted. A file ending in a line end adds no empty
    // line here.
    if (lines.size() < 5 && (!line.isEmpty() || tooLong))
        endLine();
    return lines;
}

SaveResult Settings::writeEnvLines(const QStringList& paths) const {
    QByteArray out;
    // Exactly five CR LF lines are always written. Missing paths become empty lines, so the file
    // is readable on any system.
    for (int i = 0; i < 5; ++i) {
        out += paths.value(i).toUtf8();
        out += "\r\n";
    }
    QDir().mkpath(folder_);
    return saveFile(envFilePath(), out);
}

namespace {

// The comparison ignores case. Any other text, including an empty value, means off.
bool switchOn(const QString& value) {
    const QString v = value.toLower();
    return v == u"1" || v == u"true" || v == u"yes" || v == u"on";
}

} // namespace

ProgramSettings ParseConf(const QByteArray& text) {
    ProgramSettings s;
    // Splitting on LF alone is enough, because trimmed() also removes the CR of a CR LF line.
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // Lines without '=', starting with '=', or containing a NUL are skipped.
        if (eq <= 0 || line.contains('\0'))
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "soundfont")
            s.soundFont = value;
        else if (key == "reset") {
            const QString v = value.toLower();
            // An unrecognized reset mode is ignored, and the earlier value stays.
            if (v == u"gm" || v == u"gs" || v == u"xg" || v == u"none")
                s.resetMode = v;
        } else if (key == "mapper")
            s.mapperPort = value;
        else if (key == "mixer")
            s.mixer = value;
        else if (key == "lang")
            s.language = value;
        else if (key == "resume-inside-piece")
            s.resumeInsidePiece = switchOn(value);
        else if (key == "tray")
            s.tray = switchOn(value);
        else if (key == "notify")
            s.notify = switchOn(value);
        else if (key == "match-loudness")
            s.matchLoudness = switchOn(value);
        else if (key == "keep-loops")
            s.keepLoops = switchOn(value);
        else if (key == "titles-from-files")
            s.titlesFromFiles = switchOn(value);
        else if (key == "loop-count") {
            bool ok = false;
            const int n = value.toInt(&ok);
            // Counts outside 1 to 99, or text that is not a number, leave loopCount unchanged.
            if (ok && n >= 1 && n <= 99)
                s.loopCount = n;
        } else if (key == "volume") {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // Volumes outside 0 to 1 are ignored.
            if (ok && v >= 0 && v <= 1)
                s.volume = v;
        }
    }
    return s;
}

namespace {

QByteArray onOff(bool on) {
    return on ? "1" : "0";
}

// A value as the file holds it: on one line, whatever it came from.
QByteArray oneLine(const QString& value) {
    QByteArray v = value.toUtf8();
    v.replace('\n', ' ');
    v.replace('\r', ' ');
    return v;
}

// The keys of orbelo32.conf and how each value is written.
struct ConfKey {
    const char* name;
    QByteArray (*value)(const ProgramSettings& s);
};

const ConfKey kConfKeys[] = {
    {"soundfont", [](const ProgramSettings& s) { return oneLine(s.soundFont); }},
    {"reset", [](const ProgramSettings& s) { return oneLine(s.resetMode); }},
    {"mapper", [](const ProgramSettings& s) { return oneLine(s.mapperPort); }},
    {"mixer", [](const ProgramSettings& s) { return oneLine(s.mixer); }},
    {"lang", [](const ProgramSettings& s) { return oneLine(s.language); }},
    {"resume-inside-piece", [](const ProgramSettings& s) { return onOff(s.resumeInsidePiece); }},
    {"tray", [](const ProgramSettings& s) { return onOff(s.tray); }},
    {"notify", [](const ProgramSettings& s) { return onOff(s.notify); }},
    {"match-loudness", [](const ProgramSettings& s) { return onOff(s.matchLoudness); }},
    {"keep-loops", [](const ProgramSettings& s) { return onOff(s.keepLoops); }},
    {"loop-count", [](const ProgramSettings& s) { return QByteArray::number(s.loopCount); }},
    {"titles-from-files", [](const ProgramSettings& s) { return onOff(s.titlesFromFiles); }},
    {"volume",
     [](const ProgramSettings& s) {
         // A negative volume is written as an empty value. Otherwise three significant digits are
         // kept: 0.7504 is written as 0.75.
         return s.volume >= 0 ? QByteArray::number(s.volume, 'g', 3) : QByteArray();
     }},
};

// The table is searched linearly by name; an unknown key gives an empty value.
QByteArray confValue(const char* key, const ProgramSettings& s) {
    for (const ConfKey& k : kConfKeys) {
        if (qstrcmp(k.name, key) == 0)
            return k.value(s);
    }
    return {};
}

QByteArray confLine(const char* key, const ProgramSettings& s) {
    return QByteArray(key) + '=' + confValue(key, s) + '\n';
}

} // namespace

QByteArray FormatConf(const ProgramSettings& s) {
    QByteArray out = "# Orbelo32 settings (the menus keep theirs in ORBELO.ENV and in each play "
                     "list)\n";
    out += "# soundfont: a General MIDI SoundFont (.sf2); empty = the default\n";
    out += confLine("soundfont", s);
    out += "# reset: what the synthesizer gets between pieces: gm, gs, xg or none\n";
    out += confLine("reset", s);
    out += "# mapper: the MIDI port \"Mapper\" plays to; empty = the built-in synthesizer\n";
    out += confLine("mapper", s);
    // The mixer comment lists the candidates in the order they are tried.
    out += "# mixer: the volume control program; empty = the first found of " +
           MixerCandidates().join(u", ").toUtf8() + "\n";
    out += confLine("mixer", s);
    out += "# lang: the language of the texts: ja (Japanese, the default) or en (English)\n";
    out += confLine("lang", s);
    out += "# resume-inside-piece: 1 reopens a list inside the piece it was closed in\n";
    out += confLine("resume-inside-piece", s);
    out += "# tray: 1 shows an icon in the desktop's tray; closing the window then hides it\n";
    out += confLine("tray", s);
    out += "# notify: 1 shows a desktop notification for each new piece\n";
    out += confLine("notify", s);
    out += "# match-loudness: 1 plays every piece at the same loudness\n";
    out += confLine("match-loudness", s);
    out += "# keep-loops: 1 plays a piece's loop marks even when the list goes on;\n";
    // keep-loops and loop-count share this comment, so their two key lines follow it together.
    out += "# loop-count: how often the loop plays before the piece fades out\n";
    out += confLine("keep-loops", s);
    out += confLine("loop-count", s);
    out += "# titles-from-files: 1 titles the files the list editor adds by their own title\n";
    out += confLine("titles-from-files", s);
    out += "# volume: 0 to 1, the built-in synthesizer's volume; empty = the default\n";
    out += confLine("volume", s);
    return out;
}

QByteArray UpdateConf(const QByteArray& text, const ProgramSettings& s) {
    // What the file says now, key by key, as the program reads it: a key counts as changed
    // only when the value it gives differs (tray=yes and tray=1 are the same).
    const ProgramSettings before = ParseConf(text);
    QList<const ConfKey*> changed;
    for (const ConfKey& k : kConfKeys) {
        // Values are compared as they would be written: a file saying volume=0.75, against a
        // setting of 0.7501, shows no change.
        if (k.value(before) != k.value(s))
            changed.append(&k);
    }
    // Returning the same text lets writeConf skip the save entirely.
    if (changed.isEmpty())
        return text;
    QByteArray out;
    out.reserve(text.size() + 64);
    QList<const ConfKey*> seen;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // end includes the LF, so every line keeps its own line ending.
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(start, end - start);
        start = end;
        // The parts of the line: its body and its line end (LF, CR LF or none at the end).
        QByteArray body = line;
        QByteArray lineEnd;
        if (body.endsWith('\n')) {
            body.chop(1);
            lineEnd = "\n";
            if (body.endsWith('\r')) {
                body.chop(1);
                lineEnd.prepend('\r');
            }
        }
        const QByteArray trimmed = body.trimmed();
        const qsizetype eq = body.indexOf('=');
        const ConfKey* key = nullptr;
        // A key line is recognized by the same tests ParseConf uses: not a comment, an '=' after
        // the first byte, and no NUL.
        if (!trimmed.startsWith('#') && !trimmed.startsWith(';') && eq > 0 &&
            !body.contains('\0')) {
            const QByteArray name = body.left(eq).trimmed().toLower();
            // A key that appears more than once has every occurrence rewritten.
            for (const ConfKey* k : changed) {
                if (name == k->name)
                    key = k;
            }
        }
        if (!key) {
            out += line;
            continue;
        }
        // The key as the user wrote it, and the blanks after "=", stay; the value is new.
        qsizetype valueStart = eq + 1;
        // "tray =  yes" keeps "tray =  " and becomes "tray =  1". Anything after the old value on
        // that line is replaced as well.
        while (valueStart < body.size() && (body[valueStart] == ' ' || body[valueStart] == '\t'))
            ++valueStart;
        out += body.left(valueStart) + key->value(s) + lineEnd;
        if (!seen.contains(key))
            seen.append(key);
    }
    for (const ConfKey* k : changed) {
        if (seen.contains(k))
            continue;
        // A file whose last line had no line end gets one before the appended keys.
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        out += confLine(k->name, s);
    }
    return out;
}

ProgramSettings Settings::readConf() const {
    QFile f;
    if (!openSettingsFile(f, confFilePath()))
        return {};
    // Only the first kMaxConfBytes are parsed. A file that cannot be opened gives the defaults.
    return ParseConf(f.read(kMaxConfBytes));
}

SaveResult Settings::writeConf(const ProgramSettings& s) const {
    QDir().mkpath(folder_);
    const QString path = confFilePath();
    std::string bytes;
    const int err =
        base::readRegularFile(QFile::encodeName(path).toStdString(), kMaxConfBytes, bytes);
    // With no file yet, a full commented file is written.
    if (err == ENOENT)
        return saveFile(path, FormatConf(s));
    if (err != 0) {
        // A file that cannot be read whole is never replaced: what the user wrote in it would
        // be lost. The change lasts until the program ends.
        qCWarning(lcApp) << "not changed, as it cannot be read whole:" << path << ":"
                         << std::strerror(err);
        return {err};
    }
    const QByteArray text(bytes.data(), qsizetype(bytes.size()));
    const QByteArray updated = UpdateConf(text, s);
    // Nothing is written when no key changed, so the file's time stays the same.
    if (updated == text)
        return {};
    return saveFile(path, updated);
}

SaveResult Settings::saveFile(const QString& path, const QByteArray& bytes) {
    const base::SaveResult r =
        base::saveFile(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!r.ok())
        qCWarning(lcApp) << "could not write" << path << ":" << base::describe(r).c_str();
    // Only the error code is passed back; the failure has already been logged here.
    return {r.error};
}

QStringList MixerCandidates() {
    // The order matters: when no mixer is set, the first of these that is found is used.
    return {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt"), QStringLiteral("kmix"),
            QStringLiteral("xfce4-mixer"), QStringLiteral("qasmixer")};
}

} // namespace orbelo::app
