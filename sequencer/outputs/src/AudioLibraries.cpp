#include "orbelo/outputs/AudioLibraries.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace orbelo::out {

namespace {

// The libraries' handlers are process-wide, and so is this switch over them.
std::atomic<bool>& shown() {
    static std::atomic<bool> flag = [] {
        const char* env = std::getenv("ORBELO_AUDIO_LOG");
        return env && std::strcmp(env, "1") == 0;
    }();
    return flag;
}

// libasound's error handler, in libasound's own format.
void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    if (!audioLibraryMessagesShown()) {
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" +
                          (function ? function : "?") + ") " + text;
    if (err != 0) {
        message += std::string(": ") + snd_strerror(err);
    }
    audioLibraryMessage("ALSA lib", message);
}

void fluidMessage(int level, const char* text, void*) {
    const char* kind = level <= FLUID_ERR ? "error" : level == FLUID_WARN ? "warning" : "info";
    if (audioLibraryMessagesShown()) {
        audioLibraryMessage("fluidsynth", std::string(kind) + ": " + (text ? text : ""));
    }
}

} // namespace

void showAudioLibraryMessages(bool show) {
    shown().store(show, std::memory_order_relaxed);
}

bool audioLibraryMessagesShown() {
    return shown().load(std::memory_order_relaxed);
}

void audioLibraryMessage(std::string_view library, std::string_view text) {
    if (!audioLibraryMessagesShown()) {
        return;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // One write a line, so that lines of several threads do not interleave.
    std::string line;
    line.reserve(library.size() + text.size() + 3);
    line.append(library).append(": ").append(text).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void prepareAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function([](const char* text) { audioLibraryMessage("jack", text); });
        jack_set_info_function([](const char* text) { audioLibraryMessage("jack", text); });
        // Without a sound card, opening ALSA's default device prints a dozen lines of its
        // configuration's failures.
        snd_lib_error_set_handler(&alsaMessage);
        // FluidSynth reports each audio driver it could not open, and warns for every voice
        // it steals in a dense piece.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, &fluidMessage, nullptr);
        }
    });
}

} // namespace orbelo::out
