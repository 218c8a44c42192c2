# The installed layout, under any prefix:
#   bin/loteria
#   lib/loteria/loteria-print.so        the board printer, loaded when the game prints
#   lib/loteria/loteria-sound.so        the sound, loaded once the first frame is on screen
#   share/loteria/                      the catalogue, the art, the texts (po/) and the page for
#                                       phones (web/)
#   share/applications/, share/icons/hicolor/scalable/apps/, share/metainfo/   the menu entry
#   share/man/man6/loteria.6.gz, share/man/es/man6/loteria.6.gz   the manual page, and in Spanish
# and the Debian package of it (scripts/package.sh).
include(GNUInstallDirs)

set(LOTERIA_APP_ID org.loteria.Loteria)
set(LOTERIA_INSTALL_ASSETS "${CMAKE_INSTALL_DATADIR}/loteria")

# The installed binary finds its assets from its own folder (scene::AssetsDir), so the path
# it is given is relative: a prefix moved after installing still works.
file(RELATIVE_PATH LOTERIA_ASSETS_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${LOTERIA_INSTALL_ASSETS}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}" OR
   IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_BINDIR, _DATADIR and _LIBDIR must be relative to the "
                      "prefix, so that the game finds its assets and its modules wherever the prefix is")
endif()
target_compile_definitions(loteria_core PRIVATE LOTERIA_ASSETS_FROM_BIN="${LOTERIA_ASSETS_FROM_BIN}")

# The game's modules (platform/module.h), in lib/loteria/: the board printer, loaded when the game
# prints, and the sound, loaded once its first frame is on screen.
set(LOTERIA_INSTALL_MODULES "${CMAKE_INSTALL_LIBDIR}/loteria")
file(RELATIVE_PATH LOTERIA_MODULES_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${LOTERIA_INSTALL_MODULES}")
target_compile_definitions(loteria_core PRIVATE LOTERIA_MODULES_FROM_BIN="${LOTERIA_MODULES_FROM_BIN}")

set(LOTERIA_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
configure_file("${LOTERIA_PACKAGING_DIR}/loteria.6" "${CMAKE_BINARY_DIR}/packaging/loteria.6" @ONLY)
configure_file("${LOTERIA_PACKAGING_DIR}/loteria.es.6" "${CMAKE_BINARY_DIR}/packaging/loteria.es.6"
               @ONLY)
# Installed gzipped, as manual pages are (gzip -9n: the same bytes from every build).
find_program(LOTERIA_GZIP gzip REQUIRED)
set(LOTERIA_MAN_PAGES "")
foreach(page loteria.6 loteria.es.6)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/${page}.gz"
                     COMMAND "${LOTERIA_GZIP}" -9nkf "${CMAKE_BINARY_DIR}/packaging/${page}"
                     DEPENDS "${CMAKE_BINARY_DIR}/packaging/${page}" VERBATIM)
  list(APPEND LOTERIA_MAN_PAGES "${CMAKE_BINARY_DIR}/packaging/${page}.gz")
endforeach()
add_custom_target(loteria_manual_pages ALL DEPENDS ${LOTERIA_MAN_PAGES})

install(TARGETS loteria RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS loteria_printer_module loteria_sound_module
        LIBRARY DESTINATION "${LOTERIA_INSTALL_MODULES}")
install(FILES "${LOTERIA_ASSETS_DIR}/catalogue.json" DESTINATION "${LOTERIA_INSTALL_ASSETS}")
install(DIRECTORY "${LOTERIA_ASSETS_DIR}/art" DESTINATION "${LOTERIA_INSTALL_ASSETS}")
install(DIRECTORY "${LOTERIA_ASSETS_DIR}/po" DESTINATION "${LOTERIA_INSTALL_ASSETS}"
        FILES_MATCHING PATTERN "*.po")
install(DIRECTORY "${LOTERIA_ASSETS_DIR}/web" DESTINATION "${LOTERIA_INSTALL_ASSETS}")
install(FILES "${LOTERIA_PACKAGING_DIR}/${LOTERIA_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The menu's icon is the window's own (art/icon.svg).
install(FILES "${LOTERIA_ASSETS_DIR}/art/icon.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${LOTERIA_APP_ID}.svg")
install(FILES "${LOTERIA_PACKAGING_DIR}/${LOTERIA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${CMAKE_BINARY_DIR}/packaging/loteria.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${CMAKE_BINARY_DIR}/packaging/loteria.es.6.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/es/man6" RENAME loteria.6.gz)

# The Debian package: its dependencies are the libraries the binary and its modules link
# (dpkg-shlibdeps), the two it loads the first time it calls them (SDL2_ttf and SDL2_image,
# frontend/sdl/LateLibraries.cpp: named by hand, at the versions whose functions it calls), the
# caller's voice data and the emoji font the card pictures are drawn from.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loteria)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Lotería developers <loteria@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "the Mexican picture-card game, alone or with friends")
set(CPACK_PACKAGE_DESCRIPTION "A caller draws the cards of a shuffled deck one at a time and \
sings out each one; every player marks the called pictures on a board with beans, and a full \
board claims Lotería. Play alone against the automatic caller, or with friends on the same \
local network.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-image-2.0-0 (>= 2.6), \
espeak-ng-data, fonts-noto-color-emoji, fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
