# The program's desktop integration: seek keys, MPRIS on the session bus, MIDI files handed
# to the program.
set(ORBELO_APP_DESKTOP_SOURCES
    desktop/DesktopIntegration.h
    desktop/DesktopIntegration.cpp
    desktop/MidiArguments.h
    desktop/MidiArguments.cpp
    desktop/RequestQueue.h
    desktop/RequestQueue.cpp
    desktop/Mpris.h
    desktop/Mpris.cpp
    desktop/Seeking.h
    desktop/Seeking.cpp
)
