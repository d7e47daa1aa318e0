# The installed desktop game. `cmake --install` (and `make install PREFIX=...`) puts the program
# in bin/ and the data it plays from in share/sunny-kitchen/, which the program finds relative to
# its own file; the desktop entry, the icons drawn from the title art and the AppStream metainfo
# go where desktops look for them. `cpack -G DEB` packs the same tree as sunny-kitchen_*.deb.

include(GNUInstallDirs)

# Installing and packing take the build as it stands: `make install` and `make deb` build what
# they install first, and the package test packs while other tests run, so neither may start a
# build of everything.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The desktop knows the game by the package identifier of the shipped settings.
file(READ ${CMAKE_SOURCE_DIR}/config/settings.json SK_SETTINGS_TEXT)
string(JSON SK_APP_ID GET "${SK_SETTINGS_TEXT}" package_identifier)
set(SK_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/sunny-kitchen)

# The program looks for its data at this path from its own folder.
file(RELATIVE_PATH SK_INSTALLED_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/sunny-kitchen)
target_compile_definitions(sk_app PRIVATE SK_INSTALLED_DATA="${SK_INSTALLED_DATA}")

# The icons: the title art in the hicolor sizes, drawn at build time by our own rasteriser.
set(SK_ICON_ART ${CMAKE_SOURCE_DIR}/assets/art/ui/title.svg)
set(SK_ICON_SIZES 16 24 32 48 64 128 256 512)
set(SK_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_executable(make-icons tools/make-icons.cpp)
target_link_libraries(make-icons PRIVATE sk_backend)
if(NOT EMSCRIPTEN)
  # It calls SDL_image itself, which the desktop program does not link.
  target_link_libraries(make-icons PRIVATE SDL2_image::SDL2_image)
endif()
set(SK_ICON_FILES)
foreach(n ${SK_ICON_SIZES})
  list(APPEND SK_ICON_FILES ${SK_ICON_DIR}/${n}x${n}/apps/${SK_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${SK_ICON_FILES}
  COMMAND make-icons ${SK_ICON_ART} ${SK_ICON_DIR} ${SK_APP_ID} ${SK_ICON_SIZES}
  DEPENDS make-icons ${SK_ICON_ART}
  COMMENT "Drawing the desktop icons from the title art")
add_custom_target(icons ALL DEPENDS ${SK_ICON_FILES})

configure_file(packaging/app.desktop.in ${CMAKE_BINARY_DIR}/packaging/${SK_APP_ID}.desktop @ONLY)
configure_file(packaging/app.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${SK_APP_ID}.metainfo.xml @ONLY)

install(TARGETS sunny-kitchen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Only what the game plays from: the test fixtures and the notes on the art stay behind.
install(DIRECTORY scenes DESTINATION ${SK_DATA_INSTALL_DIR} PATTERN fixtures EXCLUDE)
install(DIRECTORY assets config DESTINATION ${SK_DATA_INSTALL_DIR} PATTERN *.md EXCLUDE)
install(DIRECTORY ${SK_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${SK_ICON_ART} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${SK_APP_ID}.svg)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sunny-kitchen)
set(CPACK_PACKAGE_VENDOR "Sunny Studio")
set(CPACK_PACKAGE_CONTACT "Sunny Studio <games@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "play kitchen for small children")
set(CPACK_PACKAGE_DESCRIPTION
    "Make a watermelon cupcake, an ice candy on a stick or a decorated watermelon slice by\n"
    "dragging ingredients, pressing buttons, choosing from scrolling bars and tapping to eat.\n"
    "No score, no failure, no time pressure, nothing to read.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The text is drawn in DejaVu Sans, found through fontconfig at run time; the libraries come
# from dpkg-shlibdeps when cpack runs, but for SDL_image, SDL_mixer and SDL_ttf, which the
# program loads itself when it first needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libsdl2-ttf-2.0-0")
set(CPACK_SK_PROGRAM ${CMAKE_BINARY_DIR}/sunny-kitchen)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/deb-depends.cmake)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/sunny-studio/apps")
include(CPack)
