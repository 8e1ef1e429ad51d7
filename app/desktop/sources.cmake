# The program's desktop integration: MPRIS on the session bus, MIDI files handed
# to the program.
set(ORBELO_APP_DESKTOP_SOURCES
    desktop/BusObject.h
    desktop/BusObject.cpp
    desktop/DesktopIntegration.h
    desktop/DesktopIntegration.cpp
    desktop/HandOver.h
    desktop/HandOver.cpp
    desktop/MidiArguments.h
    desktop/MidiArguments.cpp
    desktop/RequestQueue.h
    desktop/RequestQueue.cpp
    desktop/Mpris.h
    desktop/Mpris.cpp
)
