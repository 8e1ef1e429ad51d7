# The Debian package (cpack -G DEB, see scripts/package): everything `cmake --install`
# puts under the prefix, installed under /usr, with the libraries it links found by
# dpkg-shlibdeps and the SoundFont and a font with Japanese glyphs as dependencies.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbelo32)

set(ORBELO_PACKAGE_MAINTAINER "Orbelo32 developers <orbelo32@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbelo32)
set(CPACK_PACKAGE_VENDOR "Orbelo32 developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI jukebox for play lists of Standard MIDI Files")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbelo32 keeps a play list of Standard MIDI Files, each with a title, a group and a
priority, and plays them one after another through its built-in synthesizer
(FluidSynth) or a MIDI port: all pieces, one group or those up to a priority, in list
order or shuffled, once or repeated. The play position is kept in the play list.
The package also holds the command-line tools orbelo-play and orbelo-obx, and the
list and play-table controls with their form designer plugin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORBELO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# liborbelo-component is the package's own library, found through the run paths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORBELO_PRIVATE_LIBDIR})
# Qt finds its platform plugins at run time: without them no window opens.
# qt6-translations-l10n: Qt's standard buttons and dialogs in Japanese (qtbase_ja).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "timgm6mb-soundfont, fonts-noto-cjk, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pavucontrol, qt6-tools-dev-tools")
set(CPACK_STRIP_FILES ON)
include(CPack)
