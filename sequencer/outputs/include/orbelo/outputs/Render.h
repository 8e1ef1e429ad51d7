#pragma once
// Renders a song to a WAV file through the same player engine and synthesizer as real-time
// playback, on the synthesizer's sample clock and as fast as the machine allows.

#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Song.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orbelo::out {

struct RenderResult {
    int error = 0;       // 0, or an error number (Errors.h)
    std::string message; // for the user when error != 0
    std::int64_t frames = 0;
};

// 44.1 kHz 16-bit stereo, the song and its release tail. The file is replaced only when the
// whole render succeeded.
RenderResult renderSong(std::shared_ptr<const seq::Song> song, const std::string& wavPath,
                        const SynthOptions& options, double speed = 1.0);

} // namespace orbelo::out
