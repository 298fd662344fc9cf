# Where `cmake --install` puts the programs, the desktop entry and the icon, and how CPack turns
# the same tree into a Debian package.

install(TARGETS vemo vemo-cli vemo-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(icon_theme_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo.svg DESTINATION ${icon_theme_dir}/scalable/apps)
# The theme finds a bitmap icon by its folder's size and the desktop entry's Icon name.
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo-256.png DESTINATION ${icon_theme_dir}/256x256/apps
        RENAME vemo.png)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo-128.png DESTINATION ${icon_theme_dir}/128x128/apps
        RENAME vemo.png)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
