#pragma once
// The PulseAudio server of scripts/services and its null sink, recorded as a listener would
// hear it (parec on the sink's monitor, 16-bit stereo at 48 kHz), as the program's tests name
// them.

#include "orbelo/testsupport/SoundServices.h"

namespace orbelo::app::test {

using testsupport::pulseRuns;
using testsupport::SinkRecorder;

} // namespace orbelo::app::test
