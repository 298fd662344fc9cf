# The one version string of every program and of the package: the project's version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/vemo_version.h.in
               ${CMAKE_BINARY_DIR}/generated/vemo_version.h @ONLY)
add_library(vemo_version INTERFACE)
target_include_directories(vemo_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
