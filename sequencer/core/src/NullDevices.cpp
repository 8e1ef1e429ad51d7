/*
 * Offers one device, id 0, which opens as a NullSink; any other id fails with kErrOutputDeviceId
 * and no sink.
 */
#include "orbelo/sequencer/NullDevices.h"

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Sinks.h"

namespace orbelo::seq {

std::unique_ptr<MidiSink> NullDeviceList::open(int id, int& error) {
    if (id != 0) {
        error = kErrOutputDeviceId;
        return nullptr;
    }
    error = kOk;
    return std::make_unique<NullSink>();
}

} // namespace orbelo::seq
