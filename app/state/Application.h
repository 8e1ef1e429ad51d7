#pragma once
// The whole program run: command line, settings, devices, the program object, the event
// loop, and the shutdown on a signal or at the end of the desktop session.

namespace orbelo::app {

int RunOrbelo32(int argc, char** argv);

} // namespace orbelo::app
