# Tests of the languages: every window in English, Japanese whatever the locale says. The test
# programs find the build tree's translations by ORBELO_TRANSLATIONS_DIR.
set(orbelo_qm_dir "${CMAKE_BINARY_DIR}/share/orbelo32/translations")
orbelo_app_test(app_english_windows SOURCES EnglishWindowsTest.cpp)
target_compile_definitions(app_english_windows PRIVATE
    ORBELO_TRANSLATIONS_DIR="${orbelo_qm_dir}"
    ORBELO_TS_FILE="${PROJECT_SOURCE_DIR}/app/translations/orbelo32_en.ts")

orbelo_app_test(app_language_default SOURCES LanguageTest.cpp)
target_compile_definitions(app_language_default PRIVATE ORBELO32_PROGRAM="$<TARGET_FILE:orbelo32>"
    ORBELO_TRANSLATIONS_DIR="${orbelo_qm_dir}")
add_dependencies(app_language_default orbelo32)
# A desktop in English: the program must still start in Japanese.
set_property(TEST app_language_default APPEND PROPERTY ENVIRONMENT
    "LANG=en_US.UTF-8" "LC_ALL=en_US.UTF-8" "LANGUAGE=en_US:en")
