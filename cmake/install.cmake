# Where `cmake --install` puts the programs, the desktop entry and the icon, and how CPack turns
# the same tree into two Debian packages: vemo (component app) for the desktop, and vemo-devsim
# (component devsim) with the simulator and the lab, which only tests and demonstrations want.

install(TARGETS vemo vemo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS vemo-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT devsim)
# The lab's screenshot helper is called by the lab alone.
install(TARGETS vemo-lab-screenshot RUNTIME
        DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vemo-devsim COMPONENT devsim)

set(icon_theme_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo.svg DESTINATION ${icon_theme_dir}/scalable/apps
        COMPONENT app)
# The theme finds a bitmap icon by its folder's size and the desktop entry's Icon name.
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo-256.png DESTINATION ${icon_theme_dir}/256x256/apps
        RENAME vemo.png COMPONENT app)
install(FILES ${PROJECT_SOURCE_DIR}/res/vemo-128.png DESTINATION ${icon_theme_dir}/128x128/apps
        RENAME vemo.png COMPONENT app)

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
