/*
 * Maps an error code to the category of text shown for it, so that several codes share one
 * message; any code not listed falls back to ErrorText::Other.
 */
#include "orbelo/sequencer/ErrorTexts.h"

namespace orbelo::seq {

ErrorText errorTextFor(int error) {
    switch (error) {
    case kErrCannotLoadDriver:
        return ErrorText::DriverLoad;
    // Driver-level open, name and hardware failures all read to the user as a device that cannot
    // be opened.
    case kErrCannotOpenDevice:
    case kErrInvalidDeviceName:
    case kErrDeviceOpen:
    case kErrHardware:
        return ErrorText::CannotOpenDevice;
    case kErrInvalidDeviceId:
    case kErrOutputDeviceId:
        return ErrorText::InvalidDeviceId;
    case kErrFileNotFound:
    case kErrInvalidFile:
        return ErrorText::InvalidFileName;
    case kErrUnsupportedFunction:
    case kErrDeviceNotReady:
        return ErrorText::ActionNotPossible;
    default:
        return ErrorText::Other;
    }
}

} // namespace orbelo::seq
