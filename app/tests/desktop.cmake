# Tests of the desktop integration: the player controls' mapping, the seek keys and the MIDI
# files handed to the program (in-process), and the built program on a private session bus.

orbelo_app_test(app_mpris SOURCES MprisTest.cpp)

# The program as a desktop's player widget drives it, over MPRIS on its own session bus, with
# its sound recorded from the PulseAudio null sink of scripts/services.
add_executable(app_mpris_session MprisSessionTest.cpp)
set_target_properties(app_mpris_session PROPERTIES AUTOMOC ON)
target_include_directories(app_mpris_session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(app_mpris_session PRIVATE Qt6::DBus Qt6::Core orbelo::playtable orbelo::smf
    orbelo::testsupport GTest::gtest)
target_compile_definitions(app_mpris_session PRIVATE
    ORBELO32_PROGRAM="$<TARGET_FILE:orbelo32>")
add_dependencies(app_mpris_session orbelo32)
find_program(ORBELO_DBUS_RUN_SESSION dbus-run-session REQUIRED)
add_test(NAME app_mpris_session COMMAND ${ORBELO_DBUS_RUN_SESSION} -- $<TARGET_FILE:app_mpris_session>)
set_tests_properties(app_mpris_session PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)

# The notification of each new piece, to a notification service of the test's own on a
# private session bus.
add_executable(app_notifications NotificationsTest.cpp)
target_link_libraries(app_notifications PRIVATE orbelo_app_test_support GTest::gtest)
add_test(NAME app_notifications
    COMMAND ${ORBELO_DBUS_RUN_SESSION} -- $<TARGET_FILE:app_notifications>)
set_tests_properties(app_notifications PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ORBELO_TESTDATA=${PROJECT_SOURCE_DIR}/testdata")

# The same session against the program installed into a scratch prefix: an installed program
# finds its plugins, help and translations by itself.
add_test(NAME app_mpris_session_installed
    COMMAND sh -c "prefix=$(mktemp -d) && trap 'rm -rf \"$prefix\"' EXIT && \
        '${CMAKE_COMMAND}' --install '${PROJECT_BINARY_DIR}' --prefix \"$prefix\" >/dev/null && \
        env -u ORBELO_PLUGIN_PATH ORBELO32_PROGRAM=\"$prefix/bin/orbelo32\" \
        '${ORBELO_DBUS_RUN_SESSION}' -- '$<TARGET_FILE:app_mpris_session>'")
set_tests_properties(app_mpris_session_installed PROPERTIES RUN_SERIAL TRUE TIMEOUT 240)

# The built program without any display: --help, --version, a bad option, a start.
add_executable(app_no_display NoDisplayTest.cpp)
target_link_libraries(app_no_display PRIVATE Qt6::Core GTest::gtest)
target_compile_definitions(app_no_display PRIVATE ORBELO32_PROGRAM="$<TARGET_FILE:orbelo32>")
add_dependencies(app_no_display orbelo32)
add_test(NAME app_no_display COMMAND app_no_display)
