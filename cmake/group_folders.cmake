# Adds every folder below the calling one that holds a CMakeLists.txt (with RECURSE at any depth,
# else one level down), in name order, but those named in EXCLUDE (relative paths). Each such
# folder adds no folder itself. A new folder is picked up at the next build.
function(vemo_add_group_folders)
    cmake_parse_arguments(ARG "RECURSE" "" "EXCLUDE" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    else()
        file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    endif()
    list(SORT lists)
    foreach(list_file ${lists})
        get_filename_component(folder ${list_file} DIRECTORY)
        file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
        if(NOT relative IN_LIST ARG_EXCLUDE)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()
