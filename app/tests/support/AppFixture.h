#pragma once
// The program on test parts: a scratch folder (settings, MIDI files, data files), the
// recording toolkit, a capture device list on a manual clock, and the real command-string
// front without playback threads, so a piece plays only when the test advances the clock.

#include "CaptureDevices.h"
#include "QtPrinters.h"
#include "TestToolkit.h"

#include "startup/Program.h"

#include "orbelo/sequencer/Clock.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orbelo::component {
class Control;
}

namespace orbelo::app::test {

// What the program says when no entry of the list can be played.
inline const QString kNothingPlayable =
    QStringLiteral("このリストには演奏できる曲がありません。ファイルが見つからないか、MIDI "
                   "ファイルとして読めません。");

// A Standard MIDI File of `ms` milliseconds at 120 bpm with one note per half second.
QByteArray MidiOfLength(int ms);

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the program (windows hidden) and runs its start-up with `commandLine`.
    void start(const QString& commandLine = {});

    // A file in the scratch folder.
    QString path(const QString& name) const;
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString writeMidi(const QString& name, int ms);
    // A data file holding `files` (titles and groups optional), written through a play
    // table control of its own.
    struct Entry {
        QString file;
        QString title;
        qint16 group = 0;
        qint16 priority = 0;
    };
    QString writeList(const QString& name, const std::vector<Entry>& entries, qint16 mode = 1);
    // The entries of a data file as a play table control of its own reads them ("file|title"
    // each, the file without its folder); empty when the read fails.
    QStringList readList(const QString& path);

    // Moves the clock on by `ms`, lets the sequencer play up to then, and delivers the
    // notices and timer ticks due.
    void advance(int ms);
    // Runs queued events (notices).
    void settle();

public:
    Program& program() { return *program_; }
    Jukebox& jukebox() { return program_->jukebox(); }

protected:
    QTemporaryDir dir_;
    // The jukebox whose searches settle() waits for.
    virtual Jukebox* searchingJukebox() { return program_ ? &program_->jukebox() : nullptr; }
    // Whether start() and settle() wait for a search of moved files to end; its limits.
    bool waitForSearches_ = true;
    MovedSearchLimits searchLimits_;
    seq::ManualClock clock_{1'000'000'000};
    std::unique_ptr<CaptureDevices> devices_;
    TestToolkit ui_;
    std::unique_ptr<Program> program_;
    int ends_ = 0;
    // Every sequencer command the program sent.
    QStringList commands_;
    // The SoundFonts the program gave the synthesizer.
    QStringList soundFonts_;
    // Every gain the program gave the synthesizer, every volume factor it gave the ports.
    std::vector<double> synthGains_;
    std::vector<double> portVolumes_;
};

} // namespace orbelo::app::test
