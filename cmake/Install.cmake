# Installing the desktop game: cmake --install (make install PREFIX=...) and make package (a .deb).
#
#   PREFIX/bin/barrage
#   PREFIX/share/barrage/content, PREFIX/share/barrage/fonts   found from the binary's folder
#   PREFIX/share/applications/org.barragegame.Barrage.desktop  the menu entry
#   PREFIX/share/icons/hicolor/{192x192,512x512}/apps/org.barragegame.Barrage.png
#   PREFIX/share/metainfo/org.barragegame.Barrage.metainfo.xml AppStream metadata
#
# The .deb's dependencies are the Debian packages of the libraries the binary links, found by
# dpkg-shlibdeps.
include(GNUInstallDirs)
set(BARRAGE_APP_ID org.barragegame.Barrage)

# The icon: the web page's target of rings, drawn by the same script.
set(BARRAGE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${BARRAGE_ICON_DIR}/icon-192.png ${BARRAGE_ICON_DIR}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BARRAGE_ICON_DIR}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/make-web-icons.py ${BARRAGE_ICON_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-web-icons.py
  COMMENT "Drawing the game's icon"
  VERBATIM)
add_custom_target(barrage_icons ALL DEPENDS ${BARRAGE_ICON_DIR}/icon-192.png ${BARRAGE_ICON_DIR}/icon-512.png)

install(TARGETS barrage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/barrage/content)
install(DIRECTORY ${BARRAGE_FONT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/barrage/fonts)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARRAGE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BARRAGE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 192 512)
  install(FILES ${BARRAGE_ICON_DIR}/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${BARRAGE_APP_ID}.png)
endforeach()

set(CPACK_PACKAGE_NAME barrage)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "The Barrage developers <barrage@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person arcade shooter against the clock")
set(CPACK_PACKAGE_DESCRIPTION
  "Shoot down drones, cars, drums and spaceships with a Gatling gun, a laser and more before the
level's clock runs out; gold buys weapons and ammunition in the store.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the build keeps debug information; the package does not
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
