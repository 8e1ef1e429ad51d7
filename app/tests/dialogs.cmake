# Tests of the three dialogs, registered with CTest (names app_...). Included by
# app/CMakeLists.txt after the target orbelo_app and the test support library exist.
orbelo_app_test(app_file_picker SOURCES FilePickerTest.cpp)
orbelo_app_test(app_fileapp SOURCES FileAppTest.cpp)
orbelo_app_test(app_oboption SOURCES OBOptionTest.cpp)
orbelo_app_test(app_propaty SOURCES PropatyTest.cpp)
