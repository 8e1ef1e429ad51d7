# Tests of the three dialogs, registered with CTest (names app_...). Included by
# app/CMakeLists.txt after the target orbelo_app and the test support library exist.
