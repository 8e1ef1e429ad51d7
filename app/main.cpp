/*
 * Entry point: runs the jukebox via RunOrbelo32 and returns its exit status.
 */
#include "startup/Application.h"

int main(int argc, char** argv) {
    return orbelo::app::RunOrbelo32(argc, argv);
}
