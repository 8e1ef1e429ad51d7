# The English translation of the program's texts (the Japanese texts in the code are the
# source). app/translations/orbelo32_en.ts is compiled at build time to
# ${CMAKE_BINARY_DIR}/share/orbelo32/translations/orbelo32_en.qm and installed to
# <prefix>/share/orbelo32/translations, both at ../share/orbelo32/translations from the
# program's folder. `cmake --build build --target update_translations` runs lupdate over the
# program's sources and adds new texts to the .ts file.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(orbelo_ts_files ${CMAKE_CURRENT_SOURCE_DIR}/translations/orbelo32_en.ts)
set_source_files_properties(${orbelo_ts_files} PROPERTIES
    OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/share/orbelo32/translations)
# Every source of the program (its tests excluded), named in full.
file(GLOB_RECURSE orbelo_tr_sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER orbelo_tr_sources EXCLUDE REGEX "/app/tests/")
# The list control's own message box (out of memory while moving items) is shown in the
# program's windows too.
list(APPEND orbelo_tr_sources ${PROJECT_SOURCE_DIR}/listctl/src/RowluxMove.cpp)
qt_add_lupdate(orbelo_app TS_FILES ${orbelo_ts_files} SOURCES ${orbelo_tr_sources}
    OPTIONS -no-obsolete -locations none -source-language ja -target-language en)
qt_add_lrelease(orbelo_app TS_FILES ${orbelo_ts_files} QM_FILES_OUTPUT_VARIABLE orbelo_qm_files)
include(GNUInstallDirs)
install(FILES ${orbelo_qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/orbelo32/translations)
