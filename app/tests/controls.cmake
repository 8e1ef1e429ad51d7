# Tests of the program's typed calls of the two controls, registered with CTest (names
# app_...). Included by app/tests/CMakeLists.txt.
orbelo_app_test(app_controls SOURCES ControlCallsTest.cpp)
