# The three dialogs of the program (FileApp, OBOption, Propaty), relative to app/.
set(ORBELO_APP_DIALOG_SOURCES
    dialogs/FileApp.h
    dialogs/FileApp.cpp
    dialogs/OBOption.h
    dialogs/OBOption.cpp
    dialogs/Propaty.h
    dialogs/Propaty.cpp
)
