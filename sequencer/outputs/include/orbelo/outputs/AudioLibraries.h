#pragma once
// Process-wide settings of the audio libraries every output uses (libjack, ALSA's libasound,
// FluidSynth, RtMidi), and the engine's clock.

#include "orbelo/sequencer/MidiSink.h"

#include <string_view>

namespace orbelo::out {

using seq::Nanos;

// Made once, before the first client of any of the libraries: JACK_NO_START_SERVER, so that
// no JACK client of this process (ours, FluidSynth's or RtMidi's) ever starts a server and
// hangs waiting for it; and the libraries' own messages (ALSA's error handler, FluidSynth's
// log levels, libjack's error and info functions) go to audioLibraryMessage() instead of the
// terminal. Failures reach the user through our error numbers and messages.
void prepareAudioLibraries();

// Whether the libraries' messages are written to stderr, each line headed by the library's
// name. Off unless ORBELO_AUDIO_LOG=1 is in the environment; a tool's --verbose turns it on.
void showAudioLibraryMessages(bool show);
bool audioLibraryMessagesShown();

// One message of `library`; dropped unless shown. Callable from any thread.
void audioLibraryMessage(std::string_view library, std::string_view text);

} // namespace orbelo::out
