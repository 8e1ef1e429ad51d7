#include "jukebox/Settings.h"

#include "toolkit/Logging.h"

#include "orbelo/base/AtomicSave.h"
#include "orbelo/base/RegularFile.h"
#include "orbelo/playtable/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace orbelo::app {

namespace {

// Longer lines are not paths (PATH_MAX).
constexpr qsizetype kMaxLineBytes = 4096;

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
    if (lines.size() < 5 && (!line.isEmpty() || tooLong))
        endLine();
    return lines;
}

SaveResult Settings::writeEnvLines(const QStringList& paths) const {
    QByteArray out;
    for (int i = 0; i < 5; ++i) {
        out += paths.value(i).toUtf8();
        out += "\r\n";
    }
    QDir().mkpath(folder_);
    return saveFile(envFilePath(), out);
}

namespace {

bool switchOn(const QString& value) {
    const QString v = value.toLower();
    return v == u"1" || v == u"true" || v == u"yes" || v == u"on";
}

} // namespace

ProgramSettings ParseConf(const QByteArray& text) {
    ProgramSettings s;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.contains('\0'))
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "soundfont")
            s.soundFont = value;
        else if (key == "reset") {
            const QString v = value.toLower();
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
            if (ok && n >= 1 && n <= 99)
                s.loopCount = n;
        } else if (key == "volume") {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (ok && v >= 0 && v <= 1)
                s.volume = v;
        }
    }
    return s;
}

QByteArray FormatConf(const ProgramSettings& s) {
    QByteArray out = "# Orbelo32 settings (the menus keep theirs in ORBELO.ENV and in each play "
                     "list)\n";
    out += "# soundfont: a General MIDI SoundFont (.sf2); empty = the default\n";
    out += "soundfont=" + s.soundFont.toUtf8() + "\n";
    out += "# reset: what the synthesizer gets between pieces: gm, gs, xg or none\n";
    out += "reset=" + s.resetMode.toUtf8() + "\n";
    out += "# mapper: the MIDI port \"Mapper\" plays to; empty = the built-in synthesizer\n";
    out += "mapper=" + s.mapperPort.toUtf8() + "\n";
    out += "# mixer: the volume control program; empty = the first found of " +
           MixerCandidates().join(u", ").toUtf8() + "\n";
    out += "mixer=" + s.mixer.toUtf8() + "\n";
    out += "# lang: the language of the texts: ja (Japanese, the default) or en (English)\n";
    out += "lang=" + s.language.toUtf8() + "\n";
    out += "# resume-inside-piece: 1 reopens a list inside the piece it was closed in\n";
    out += QByteArray("resume-inside-piece=") + (s.resumeInsidePiece ? "1" : "0") + "\n";
    out += "# tray: 1 shows an icon in the desktop's tray; closing the window then hides it\n";
    out += QByteArray("tray=") + (s.tray ? "1" : "0") + "\n";
    out += "# notify: 1 shows a desktop notification for each new piece\n";
    out += QByteArray("notify=") + (s.notify ? "1" : "0") + "\n";
    out += "# match-loudness: 1 plays every piece at the same loudness\n";
    out += QByteArray("match-loudness=") + (s.matchLoudness ? "1" : "0") + "\n";
    out += "# keep-loops: 1 plays a piece's loop marks even when the list goes on;\n";
    out += "# loop-count: how often the loop plays before the piece fades out\n";
    out += QByteArray("keep-loops=") + (s.keepLoops ? "1" : "0") + "\n";
    out += "loop-count=" + QByteArray::number(s.loopCount) + "\n";
    out += "# titles-from-files: 1 titles the files the list editor adds by their own title\n";
    out += QByteArray("titles-from-files=") + (s.titlesFromFiles ? "1" : "0") + "\n";
    out += "# volume: 0 to 1, the built-in synthesizer's volume; empty = the default\n";
    out += "volume=" + (s.volume >= 0 ? QByteArray::number(s.volume, 'g', 3) : QByteArray()) + "\n";
    return out;
}

ProgramSettings Settings::readConf() const {
    QFile f;
    if (!openSettingsFile(f, confFilePath()))
        return {};
    return ParseConf(f.read(1 << 20));
}

SaveResult Settings::writeConf(const ProgramSettings& s) const {
    QDir().mkpath(folder_);
    return saveFile(confFilePath(), FormatConf(s));
}

SaveResult Settings::saveFile(const QString& path, const QByteArray& bytes) {
    const base::SaveResult r =
        base::saveFile(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!r.ok())
        qCWarning(lcApp) << "could not write" << path << ":" << base::describe(r).c_str();
    return {r.error};
}

QStringList MixerCandidates() {
    return {QStringLiteral("pavucontrol"), QStringLiteral("pavucontrol-qt"), QStringLiteral("kmix"),
            QStringLiteral("xfce4-mixer"), QStringLiteral("qasmixer")};
}

} // namespace orbelo::app
