# The list editor, the options dialog and the entry data dialog, with the late-bound calls
# of the entry list control and the file picker lists.
set(ORBELO_APP_DIALOG_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../controls/RowluxCalls.h
    ${CMAKE_CURRENT_LIST_DIR}/../controls/RowluxCalls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileApp.h
    ${CMAKE_CURRENT_LIST_DIR}/FileApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormLook.h
    ${CMAKE_CURRENT_LIST_DIR}/FormLook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilePicker.h
    ${CMAKE_CURRENT_LIST_DIR}/FilePicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NumberBar.h
    ${CMAKE_CURRENT_LIST_DIR}/NumberBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OBOption.h
    ${CMAKE_CURRENT_LIST_DIR}/OBOption.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Propaty.h
    ${CMAKE_CURRENT_LIST_DIR}/Propaty.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.cpp
)
