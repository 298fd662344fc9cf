# Where `cmake --install` puts the programs, the desktop entry and the icon, and how CPack turns
# the same tree into a Debian package.

foreach(program vemo vemo-cli vemo-devsim)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
