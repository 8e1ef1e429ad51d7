/*
 * Two tool windows follow a Jukebox while it plays. LyricsWindow shows the line being sung, with
 * its sung syllables coloured, and the next line below it. ChannelWindow shows the sixteen
 * channels, each with its instrument, a level meter and mute and solo buttons. Each window polls
 * the jukebox with its own timer, started when it is shown and stopped when it is hidden, and
 * redraws at once on the jukebox's change signals. Both windows hide themselves when the jukebox
 * reports the end of the song.
 */
#include "windows/MusicWindows.h"

#include "jukebox/Jukebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orbelo::app {

namespace {

// Meters and lyrics follow the music at most 30 times a second.
constexpr int kPollMs = 33;

// The General MIDI instrument names, indexed by program number 0 to 127.
const char* const kGmNames[128] = {"Acoustic Grand Piano",
                                   "Bright Acoustic Piano",
                                   "Electric Grand Piano",
                                   "Honky-tonk Piano",
                                   "Electric Piano 1",
                                   "Electric Piano 2",
                                   "Harpsichord",
                                   "Clavinet",
                                   "Celesta",
                                   "Glockenspiel",
                                   "Music Box",
                                   "Vibraphone",
                                   "Marimba",
                                   "Xylophone",
                                   "Tubular Bells",
                                   "Dulcimer",
                                   "Drawbar Organ",
                                   "Percussive Organ",
                                   "Rock Organ",
                                   "Church Organ",
                                   "Reed Organ",
                                   "Accordion",
                                   "Harmonica",
                                   "Tango Accordion",
                                   "Acoustic Guitar (nylon)",
                                   "Acoustic Guitar (steel)",
                                   "Electric Guitar (jazz)",
                                   "Electric Guitar (clean)",
                                   "Electric Guitar (muted)",
                                   "Overdriven Guitar",
                                   "Distortion Guitar",
                                   "Guitar Harmonics",
                                   "Acoustic Bass",
                                   "Electric Bass (finger)",
                                   "Electric Bass (pick)",
                                   "Fretless Bass",
                                   "Slap Bass 1",
                                   "Slap Bass 2",
                                   "Synth Bass 1",
                                   "Synth Bass 2",
                                   "Violin",
                                   "Viola",
                                   "Cello",
                                   "Contrabass",
                                   "Tremolo Strings",
                                   "Pizzicato Strings",
                                   "Orchestral Harp",
                                   "Timpani",
                                   "String Ensemble 1",
                                   "String Ensemble 2",
                                   "Synth Strings 1",
                                   "Synth Strings 2",
                                   "Choir Aahs",
                                   "Voice Oohs",
                                   "Synth Voice",
                                   "Orchestra Hit",
                                   "Trumpet",
                                   "Trombone",
                                   "Tuba",
                                   "Muted Trumpet",
                                   "French Horn",
                                   "Brass Section",
                                   "Synth Brass 1",
                                   "Synth Brass 2",
                                   "Soprano Sax",
                                   "Alto Sax",
                                   "Tenor Sax",
                                   "Baritone Sax",
                                   "Oboe",
                                   "English Horn",
                                   "Bassoon",
                                   "Clarinet",
                                   "Piccolo",
                                   "Flute",
                                   "Recorder",
                                   "Pan Flute",
                                   "Blown Bottle",
                                   "Shakuhachi",
                                   "Whistle",
                                   "Ocarina",
                                   "Lead 1 (square)",
                                   "Lead 2 (sawtooth)",
                                   "Lead 3 (calliope)",
                                   "Lead 4 (chiff)",
                                   "Lead 5 (charang)",
                                   "Lead 6 (voice)",
                                   "Lead 7 (fifths)",
                                   "Lead 8 (bass + lead)",
                                   "Pad 1 (new age)",
                                   "Pad 2 (warm)",
                                   "Pad 3 (polysynth)",
                                   "Pad 4 (choir)",
                                   "Pad 5 (bowed)",
                                   "Pad 6 (metallic)",
                                   "Pad 7 (halo)",
                                   "Pad 8 (sweep)",
                                   "FX 1 (rain)",
                                   "FX 2 (soundtrack)",
                                   "FX 3 (crystal)",
                                   "FX 4 (atmosphere)",
                                   "FX 5 (brightness)",
                                   "FX 6 (goblins)",
                                   "FX 7 (echoes)",
                                   "FX 8 (sci-fi)",
                                   "Sitar",
                                   "Banjo",
                                   "Shamisen",
                                   "Koto",
                                   "Kalimba",
                                   "Bagpipe",
                                   "Fiddle",
                                   "Shanai",
                                   "Tinkle Bell",
                                   "Agogo",
                                   "Steel Drums",
                                   "Woodblock",
                                   "Taiko Drum",
                                   "Melodic Tom",
                                   "Synth Drum",
                                   "Reverse Cymbal",
                                   "Guitar Fret Noise",
                                   "Breath Noise",
                                   "Seashore",
                                   "Bird Tweet",
                                   "Telephone Ring",
                                   "Helicopter",
                                   "Applause",
                                   "Gunshot"};

// Lyric text is escaped because both labels take rich text, so a "<" or "&" in a lyric is shown as
// written.
QString escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

// Drums take precedence over the program number. A program outside 0 to 127 gives an empty name.
QString InstrumentName(int program, bool drums) {
    if (drums)
        return QObject::tr("ドラム");
    if (program < 0 || program > 127)
        return QString();
    return QString::fromLatin1(kGmNames[program]);
}

// --- lyrics ----------------------------------------------------------------------------------

LyricsWindow::LyricsWindow(Jukebox& jukebox) : QWidget(nullptr, Qt::Window), jukebox_(jukebox) {
    setObjectName(QStringLiteral("LyricsWindow"));
    setWindowTitle(tr("歌詞"));
    auto* layout = new QVBoxLayout(this);
    Current = new QLabel(this);
    Current->setObjectName(QStringLiteral("Current"));
    Current->setAccessibleName(tr("歌っている行"));
    Current->setTextFormat(Qt::RichText);
    Current->setAlignment(Qt::AlignCenter);
    Current->setWordWrap(true);
    Next = new QLabel(this);
    Next->setObjectName(QStringLiteral("Next"));
    Next->setAccessibleName(tr("次の行"));
    Next->setTextFormat(Qt::RichText);
    Next->setAlignment(Qt::AlignCenter);
    Next->setWordWrap(true);
    // The line being sung takes three parts of the height and the next line two.
    layout->addWidget(Current, 3);
    layout->addWidget(Next, 2);
    resize(520, 160);
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, [this] { showAt(jukebox_.position()); });
    // Besides the timer, a change of texts or a seek redraws at once; a seek passes its own
    // position in milliseconds.
    connect(&jukebox_, &Jukebox::textsChanged, this, [this] { showAt(jukebox_.position()); });
    connect(&jukebox_, &Jukebox::seeked, this, [this](qint64 ms) { showAt(ms); });
    connect(&jukebox_, &Jukebox::ended, this, &QWidget::hide);
}

void LyricsWindow::showAt(qint64 ms) {
    const auto& lines = jukebox_.lyricLines();
    if (lines.empty()) {
        Current->setText(tr("歌詞はありません"));
        Next->clear();
        return;
    }
    // Line and syllable times are compared in microseconds, so the position is scaled up here.
    const qint64 us = ms * 1000;
    // The line sung: the last one begun; before the first, none yet and the first next.
    std::size_t at = 0;
    while (at < lines.size() && lines[at].start <= us)
        ++at;
    // Sung syllables take the palette's highlight colour, as a #rrggbb name for the span's style.
    const QString sung = palette().color(QPalette::Highlight).name();
    if (at == 0) {
        Current->setText(QString());
    } else {
        QString html;
        for (const seq::Lyric& l : lines[at - 1].syllables) {
            if (l.time <= us)
                html +=
                    QStringLiteral("<span style=\"color:%1\">%2</span>").arg(sung, escaped(l.text));
            else
                html += escaped(l.text);
        }
        Current->setText(html);
    }
    // Once the last line has begun, no line is shown as next.
    Next->setText(at < lines.size() ? escaped(lines[at].text()) : QString());
}

void LyricsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Drawing before the timer starts avoids showing stale text for the first interval.
    showAt(jukebox_.position());
    timer_->start();
}

void LyricsWindow::hideEvent(QHideEvent* event) {
    // A hidden window stops polling the jukebox.
    timer_->stop();
    QWidget::hideEvent(event);
}

void LyricsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The text grows with the window.
    QFont big = font();
    // At the first size, 160 pixels high, the lines get 26 and 17 pixels. Below 72 and 90 pixels
    // of height, the floors of 12 and 10 take over.
    big.setPixelSize(std::max(12, height() / 6));
    Current->setFont(big);
    QFont small = font();
    small.setPixelSize(std::max(10, height() / 9));
    Next->setFont(small);
}

// --- channels --------------------------------------------------------------------------------

ChannelWindow::ChannelWindow(Jukebox& jukebox) : QWidget(nullptr, Qt::Window), jukebox_(jukebox) {
    setObjectName(QStringLiteral("ChannelWindow"));
    setWindowTitle(tr("チャンネル"));
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    TransposeLabel = new QLabel(this);
    TransposeLabel->setObjectName(QStringLiteral("TransposeLabel"));
    // Row 0 holds the transpose label across all four columns, so channel ch sits on grid row ch +
    // 1.
    grid->addWidget(TransposeLabel, 0, 0, 1, 4);
    for (int ch = 0; ch < 16; ++ch) {
        Row& r = rows[static_cast<std::size_t>(ch)];
        const QString number = QString::number(ch + 1);
        r.name = new QLabel(this);
        r.name->setMinimumWidth(200);
        r.meter = new QProgressBar(this);
        // The meter's range matches the 0 to 127 velocities it shows.
        r.meter->setRange(0, 127);
        r.meter->setTextVisible(false);
        r.meter->setAccessibleName(tr("チャンネル %1 の音量").arg(number));
        r.mute = new QToolButton(this);
        r.mute->setText(QStringLiteral("M"));
        r.mute->setCheckable(true);
        r.mute->setAccessibleName(tr("チャンネル %1 をミュート").arg(number));
        r.mute->setToolTip(r.mute->accessibleName());
        r.solo = new QToolButton(this);
        r.solo->setText(QStringLiteral("S"));
        r.solo->setCheckable(true);
        r.solo->setAccessibleName(tr("チャンネル %1 をソロ").arg(number));
        r.solo->setToolTip(r.solo->accessibleName());
        // ch is captured by value, so each button controls its own channel. Channel numbers here
        // run from 0 to 15, while the labels show 1 to 16.
        connect(r.mute, &QToolButton::toggled, this,
                [this, ch](bool on) { jukebox_.setChannelMuted(ch, on); });
        connect(r.solo, &QToolButton::toggled, this,
                [this, ch](bool on) { jukebox_.setChannelSoloed(ch, on); });
        grid->addWidget(r.name, ch + 1, 0);
        grid->addWidget(r.meter, ch + 1, 1);
        grid->addWidget(r.mute, ch + 1, 2);
        grid->addWidget(r.solo, ch + 1, 3);
    }
    grid->setColumnStretch(1, 1);
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &ChannelWindow::refresh);
    connect(&jukebox_, &Jukebox::shapingChanged, this, &ChannelWindow::refresh);
    connect(&jukebox_, &Jukebox::textsChanged, this, &ChannelWindow::refresh);
    connect(&jukebox_, &Jukebox::ended, this, &QWidget::hide);
    // Filling the rows here gives the window its names and transpose text before it is first
    // shown.
    refresh();
}

void ChannelWindow::refresh() {
    const int t = jukebox_.transpose();
    TransposeLabel->setText(
        tr("移調: %1").arg(t > 0 ? QStringLiteral("+%1").arg(t) : QString::number(t)));
    for (int ch = 0; ch < 16; ++ch) {
        const auto k = static_cast<std::size_t>(ch);
        Row& r = rows[k];
        const ChannelView v = jukebox_.channel(ch);
        // The channel number is right-aligned to width 2, so " 1" and "16" line up. The jukebox's
        // own instrument text wins over the General MIDI name.
        r.name->setText(QStringLiteral("%1 %2").arg(ch + 1, 2).arg(
            v.instrument.isEmpty() ? InstrumentName(v.program, v.drums) : v.instrument));
        // A new note sets the meter to its velocity; without one it falls back.
        if (v.struck != struck_[k])
            level_[k] = v.velocity;
        else
            level_[k] = std::max(0, level_[k] - 6);
        // Keeping struck lets the next refresh tell a new note from the same one. Without a new
        // note the level drops by 6 each refresh, never below 0: velocity 120 empties in 20
        // refreshes, about 0.66 s at 33 ms each.
        struck_[k] = v.struck;
        // The meter shows the level only while playing and reads 0 otherwise, though the level is
        // still tracked.
        r.meter->setValue(jukebox_.transport() == Transport::Playing ? level_[k] : 0);
        // The blockers keep setChecked from emitting toggled, which would write the shown state
        // back to the jukebox.
        const QSignalBlocker a(r.mute);
        const QSignalBlocker b(r.solo);
        r.mute->setChecked(v.muted);
        r.solo->setChecked(v.soloed);
    }
}

void ChannelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshing before the timer starts makes the first interval show current values.
    refresh();
    timer_->start();
}

void ChannelWindow::hideEvent(QHideEvent* event) {
    // Stopping here also pauses meter decay, so levels resume from their last values when the
    // window is shown again.
    timer_->stop();
    QWidget::hideEvent(event);
}

} // namespace orbelo::app
