# Plugin folders of the control libraries and the helper that builds one. Included by
# component/ and by each control shell (which may be configured before component/).
include_guard(GLOBAL)
include(GNUInstallDirs)

# Where the control plugins live: the build tree keeps them in one folder so that the
# factory finds them there; `cmake --install` puts them into the program's private library
# folder (lib/orbelo32), beside orbelo-component, which no other program links.
# Installed programs that link orbelo-component take ORBELO_INSTALL_RPATH as run path.
set(ORBELO_PLUGIN_BUILD_DIR ${CMAKE_BINARY_DIR}/plugins/orbelo32 CACHE INTERNAL "")
set(ORBELO_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orbelo32 CACHE INTERNAL "")
set(ORBELO_PLUGIN_INSTALL_SUBDIR ${ORBELO_PRIVATE_LIBDIR}/plugins CACHE INTERNAL "")
file(RELATIVE_PATH _orbelo_bin_to_private /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${ORBELO_PRIVATE_LIBDIR})
set(ORBELO_INSTALL_RPATH "$ORIGIN/${_orbelo_bin_to_private}" CACHE INTERNAL "")

# orbelo_add_control_plugin(NAME SOURCES ... LIBS ...)
# A control library: a Qt plugin module in the plugin folder of the build tree, installed
# into the plugin folder of the installation (finding orbelo-component one level up).
function(orbelo_add_control_plugin name)
    cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${P_SOURCES})
    target_link_libraries(${name} PRIVATE orbelo_component ${P_LIBS})
    set_target_properties(${name} PROPERTIES
        AUTOMOC ON
        AUTORCC ON
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${ORBELO_PLUGIN_BUILD_DIR}
        INSTALL_RPATH "$ORIGIN/..")
    install(TARGETS ${name} LIBRARY DESTINATION ${ORBELO_PLUGIN_INSTALL_SUBDIR})
endfunction()

