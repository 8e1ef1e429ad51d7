// The jukebox's shaping of what plays (transpose, mutes, solos) and what it shows of the
// piece (its texts, its channels). The state is the jukebox's: each piece loaded gets it.

#include "jukebox/Jukebox.h"
#include "jukebox/Mci.h"

#include "toolkit/Toolkit.h"

#include "orbelo/base/RegularFile.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Loops.h"
#include "orbelo/sequencer/Player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <span>
#include <unistd.h>

namespace orbelo::app {

namespace {

constexpr char kAlias[] = "Orbelo";

} // namespace

bool Jukebox::IsSoundFontFile(const QString& path) {
    // Only a regular file is opened (a FIFO would hold the program).
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return false;
    char head[12] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == sizeof head && std::equal(head, head + 4, "RIFF") &&
           std::equal(head + 8, head + 12, "sfbk");
}

QStringList Jukebox::SystemSoundFonts() {
    QStringList found;
    for (const char* folder : {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3"}) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QFileInfo& f :
             dir.entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.sf3")},
                               QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
            found.append(f.absoluteFilePath());
    }
    return found;
}

bool Jukebox::setSoundFont(const QString& path) {
    if (!IsSoundFontFile(path)) {
        ui().MsgBox(nullptr,
                    tr("%1 は SoundFont ではありません。今の SoundFont のままにします。").arg(path),
                    MsgButtons::OK, MsgIcon::Exclamation, tr("SoundFont"));
        return false;
    }
    env_.settings.soundFont = path;
    changeConf([path](ProgramSettings& s) { s.soundFont = path; });
    if (env_.setSoundFont)
        env_.setSoundFont(path);
    // Loudness is measured for the SoundFont that sounds: the loaded piece first, then the
    // list. A piece playing keeps its gain to its end; one stopped plays at the volume's gain
    // until measured.
    levels_->setSoundFont(path);
    levelsListed_.clear();
    measureLevels();
    if (transport_ == Transport::Loaded)
        applyGain();
    ListMidiDevices(); // the synthesizer's name in the Device menu
    // A piece on the synthesizer goes on with the new sounds: its port is opened again.
    if (transport_ != Transport::Nothing && portInUse_ == 0)
        reopenPort();
    return true;
}

seq::Player* Jukebox::loadedPlayer() {
    return front().player(kAlias);
}

void Jukebox::shapeLoadedPiece() {
    texts_ = {};
    lyricLines_.clear();
    for (auto& changes : programs_)
        changes.clear();
    seq::Player* player = front().player(kAlias);
    if (player) {
        player->setTranspose(transpose_);
        player->setChannels(muted_, soloed_);
        if (const auto song = player->song()) {
            texts_ = seq::readTexts(*song);
            lyricLines_ = seq::lyricLines(texts_.lyrics);
            std::array<int, 16> bank{};
            for (const seq::SongEvent& e : song->events) {
                if (e.kind != seq::EventKind::Channel || e.size < 2)
                    continue;
                const auto data = song->data(e);
                const auto ch = static_cast<std::size_t>(data[0] & 0x0F);
                if ((data[0] & 0xF0) == 0xB0 && e.size >= 3 && data[1] == 0)
                    bank[ch] = data[2];
                else if ((data[0] & 0xF0) == 0xC0)
                    programs_[ch].push_back({e.time / 1000, data[1], bank[ch]});
            }
            loopLoadedPiece(*player, *song);
        }
    }
    emit textsChanged();
}

void Jukebox::loopLoadedPiece(seq::Player& player, const seq::Song& song) {
    // A marked loop is kept when the piece is the only one repeating, or when asked to.
    const bool alone = EntryCount == 1 && RepeatMode != 0;
    if (!alone && !env_.settings.keepLoops)
        return;
    seq::keepMarkedLoop(player, song, std::clamp(env_.settings.loopCount, 1, 99));
}

void Jukebox::setKeepLoops(bool on) {
    if (changeSwitch(&ProgramSettings::keepLoops, on))
        emit modesChanged();
}

void Jukebox::setTitlesFromFiles(bool on) {
    if (changeSwitch(&ProgramSettings::titlesFromFiles, on))
        emit modesChanged();
}

QString FileOwnTitle(const QString& path) {
    // The title is near the start of the first track: the rest of the file is not read, so
    // titling thousands of files stays quick.
    const int fd = base::openRegularFile(QFile::encodeName(path).toStdString());
    if (fd < 0)
        return {};
    std::array<std::uint8_t, 16 * 1024> head; // filled as far as the file goes
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return QString::fromStdString(seq::readTitle(std::span(head.data(), got)));
}

QString Jukebox::titleForNewEntry(const QString& path) {
    return titlesFromFiles() ? ownTitleOf(path) : QString();
}

QString Jukebox::ownTitleOf(const QString& path) {
    auto found = ownTitles_.constFind(path);
    if (found == ownTitles_.constEnd())
        found = ownTitles_.insert(path, FileOwnTitle(path));
    return *found;
}

void Jukebox::setTranspose(int semitones) {
    const int t = std::clamp(semitones, -kMaxTranspose, kMaxTranspose);
    if (t == transpose_)
        return;
    transpose_ = t;
    if (seq::Player* player = loadedPlayer())
        player->setTranspose(t);
    emit shapingChanged();
}

void Jukebox::setChannelMuted(int ch, bool on) {
    setChannelSwitch(muted_, ch, on);
}

void Jukebox::setChannelSoloed(int ch, bool on) {
    setChannelSwitch(soloed_, ch, on);
}

void Jukebox::setChannelSwitch(quint16& mask, int ch, bool on) {
    if (ch < 0 || ch > 15 || ((mask >> ch) & 1) == (on ? 1 : 0))
        return;
    mask = static_cast<quint16>(on ? mask | (1u << ch) : mask & ~(1u << ch));
    if (seq::Player* player = loadedPlayer())
        player->setChannels(muted_, soloed_);
    emit shapingChanged();
}

const out::PresetNames& Jukebox::presetNames() {
    const QString path =
        soundFont().isEmpty() ? QString::fromStdString(out::defaultSoundFont()) : soundFont();
    if (!presetsRead_ || path != presetsOf_) {
        presets_ = out::readPresetNames(QFile::encodeName(path).toStdString());
        presetsOf_ = path;
        presetsRead_ = true;
    }
    return presets_;
}

ChannelView Jukebox::channel(int ch) {
    ChannelView v;
    if (ch < 0 || ch > 15)
        return v;
    v.drums = ch == 9;
    v.muted = channelMuted(ch);
    v.soloed = channelSoloed(ch);
    const auto& changes = programs_[static_cast<std::size_t>(ch)];
    int bank = 0;
    if (!changes.empty()) {
        const qint64 at = transport_ == Transport::Nothing ? 0 : qint64(SongPosition);
        auto it = std::upper_bound(changes.begin(), changes.end(), at,
                                   [](qint64 t, const ProgramChange& c) { return t < c.at; });
        const ProgramChange& c = it == changes.begin() ? changes.front() : *std::prev(it);
        v.program = c.program;
        bank = c.bank;
    }
    // On the synthesizer the SoundFont names what sounds: its drum kits are bank 128, and a
    // bank it lacks falls back to bank 0 as the synthesizer does.
    if (portInUse_ == 0 && (v.program >= 0 || v.drums)) {
        const out::PresetNames& names = presetNames();
        const int program = std::max(0, v.program);
        auto found = names.find({v.drums ? 128 : bank, program});
        if (found == names.end() && !v.drums)
            found = names.find({0, program});
        if (found != names.end())
            v.instrument = QString::fromStdString(found->second);
    }
    if (seq::Player* player = front().player(kAlias)) {
        v.struck = player->notesStruck(ch);
        v.velocity = player->lastVelocity(ch);
    }
    return v;
}

} // namespace orbelo::app
