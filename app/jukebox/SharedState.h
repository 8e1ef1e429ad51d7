#pragma once
// The program-wide state every window reads and writes. Switches hold 0 for off and -1 (or
// 1, from a check box) for on; every test of a switch takes any non-zero value as on.

#include "jukebox/ListFile.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace orbelo::app {

// One MIDI output device as the device list reports it; only the product name is used.
struct MidiOutCaps {
    quint16 wMid = 0;
    quint16 wPid = 0;
    quint32 vDriverVersion = 0;
    QString szPname; // product name, at most 31 bytes
    quint16 wTechnology = 0;
    quint16 wVoices = 0;
    quint16 wNotes = 0;
    quint16 wChannelMask = 0;
    quint32 dwSupport = 0;
};

inline constexpr int kRecentSlots = 5;

struct SharedState {
    qint16 EntryCount = 0;     // entries of the play table as the program counts them
    QString DataTitle;         // file title of the current data file; empty = none
    QString DataPath;          // full path of the current data file; empty = none
    DiskStamp DataStamp;       // what DataPath held when it was last read or written here
    qint16 PlayIndex = 0;      // entry loaded into the sequencer; -1 = nothing to play
    int RandomMode = 0;        // switch, mode bit 16
    int RepeatMode = 0;        // switch, mode bit 8
    int GroupMode = 0;         // switch, mode bit 2
    int PriorityMode = 0;      // switch, mode bit 4
    qint16 TempoStep = 0;      // tempo slider, -10 to +10
    qint16 BaseTempo = 0;      // tempo the sequencer reported for the open piece
    qint16 GroupNumber = 0;    // group of group play
    qint16 PriorityNumber = 0; // priority threshold of priority play
    qint16 LastResult = 0;     // result of the last play-table call or sequencer command
    int DataChanged = 0;       // 0 or 1: the table or its play state changed since read/save
    int TableEdited = 0;       // switch: entries were added or removed since read/save
    qint16 DeviceCount = 0;
    std::vector<MidiOutCaps> DeviceCaps;
    qint16 MidiPort = -1;    // device number, -1 = Mapper
    qint32 SongLength = 0;   // ms
    qint32 SongPosition = 0; // ms
    QString MciReply;        // reply of the last sequencer command
    QString MciCommand;      // the sequencer command built last
    int Playing = 0;         // 0 or 1
    qint32 LastShownSeconds = -1;
    int ShowTitles = 0; // switch
    // Slots 1 to 5 (index 0 unused), oldest first; the used slots are 1 to RecentCount.
    std::array<QString, kRecentSlots + 1> RecentFiles;
    qint16 RecentCount = 0;
};

} // namespace orbelo::app
