# What `cmake --install` puts under the prefix: the program, its web module, its desktop entry,
# its AppStream description and its icon in the hicolor theme. Nothing else is installed: the
# resources are inside the program.
include(GNUInstallDirs)

set(VELMORA_APP_ID prod.corvalis.Velmora)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# In the program's own folder under the library folder, where it looks for it (platform/webmodule.h).
install(TARGETS velmora_webengine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmora)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VELMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${VELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/images/src/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VELMORA_APP_ID}.svg)
file(GLOB VELMORA_ICON_PNGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/images/appicon/*.png)
foreach(png ${VELMORA_ICON_PNGS})
    get_filename_component(size ${png} NAME_WE)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VELMORA_APP_ID}.png)
endforeach()

# `cmake --build build --target package` makes a Debian package of the above; its dependencies
# are read from the shared libraries the program and its web module link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Corvalis prod")
set(CPACK_PACKAGE_CONTACT "Velmora team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "campus companion: timetable, metro, campus card and menus on one screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora shows a student's day on campus: the course going on now and the next one, the next metro departures, the campus card balance and the restaurant with the most favourite dishes today.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's French texts for its own dialogs (the program runs without them, in English there) and
# Qt's platform plugin for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
