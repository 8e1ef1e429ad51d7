# Project-wide build settings and helpers.

add_compile_options(-Wall -Wextra)

if(ORBELO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ORBELO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORBELO_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Every fuzz target leaves ${CMAKE_BINARY_DIR}/fuzzers/<name>.txt holding
# "<executable> <seed corpus dir>", which scripts/fuzz reads.

# orbelo_add_fuzzer(NAME SOURCES src... LIBS lib... CORPUS dir)
function(orbelo_add_fuzzer name)
    if(NOT ORBELO_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers/${name}.txt
         CONTENT "$<TARGET_FILE:${name}> ${F_CORPUS}\n")
endfunction()

# orbelo_add_gtest(NAME SOURCES src... LIBS lib... [QT])
# One GoogleTest executable registered with CTest; QT runs it on the offscreen platform.
function(orbelo_add_gtest name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;ORBELO_TESTDATA=${PROJECT_SOURCE_DIR}/testdata")
endfunction()
