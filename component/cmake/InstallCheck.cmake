# cmake -DBUILD_DIR=... -DTOOL=bin/orbelo-controls -P InstallCheck.cmake
# Installs the build into a scratch prefix outside the build tree and runs the installed
# tool there, so that only the installed plugin folder can be found.
if(DEFINED ENV{TMPDIR})
    set(tmp $ENV{TMPDIR})
else()
    set(tmp /tmp)
endif()
string(RANDOM LENGTH 8 tag)
set(PREFIX ${tmp}/orbelo-install-check-${tag})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${PREFIX})
    message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
execute_process(COMMAND ${PREFIX}/${TOOL} --create RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${PREFIX})
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
