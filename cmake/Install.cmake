# What `cmake --install` puts under the prefix: the program, its desktop entry, its AppStream
# description and its icon in the hicolor theme. Nothing else is installed: the resources are
# inside the program.
include(GNUInstallDirs)

set(VELMORA_APP_ID prod.corvalis.Velmora)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
