#pragma once
// Error numbers of the command-string front. 0 is success. The numbers follow the
// classic MCI numbering, so the program's messages can be selected by range.

namespace orbelo::seq {

enum Error : int {
    kOk = 0,
    kErrInvalidDeviceId = 257,     // unknown alias
    kErrUnrecognizedKeyword = 259, // a keyword this command does not take
    kErrUnrecognizedCommand = 261, // not a command of the front
    kErrHardware = 262,            // the output failed while in use
    kErrInvalidDeviceName = 263,   // device type other than "sequencer"
    kErrOutOfMemory = 264,
    kErrDeviceOpen = 265,       // the alias is already open
    kErrCannotLoadDriver = 266, // the built-in synthesizer (or its SoundFont) cannot load
    kErrMissingParameter = 271,
    kErrUnsupportedFunction = 274, // action not possible in this state or on this device
    kErrFileNotFound = 275,
    kErrDeviceNotReady = 276,   // no file open
    kErrBadInteger = 280,       // a number is missing or out of range
    kErrInvalidFile = 296,      // not a Standard MIDI File, or nothing usable in it
    kErrCannotOpenDevice = 320, // the output device cannot be opened (no sound server...)
    kErrOutputDeviceId = 322,   // port number outside the device list
};

// Which of the program's six sequencer failure texts an error number selects.
enum class ErrorText {
    DriverLoad,       // the media device driver failed to load
    CannotOpenDevice, // the device cannot be opened or recognised
    InvalidDeviceId,
    InvalidFileName,
    ActionNotPossible,
    Other, // "unknown error (N)."
};

} // namespace orbelo::seq
