#pragma once
// The whole program run: command line, settings, devices, the program object, the event
// loop, and the shutdown on a signal or at the end of the desktop session.

#include <functional>

namespace orbelo::app {

struct RunHooks {
    // Runs once the main window is shown (start-up measurements).
    std::function<void()> shown;
};

int RunOrbelo32(int argc, char** argv, const RunHooks& hooks = {});

} // namespace orbelo::app
