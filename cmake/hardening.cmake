# The distribution's hardening flags (stack protector, fortify, relro, bindnow), taken from
# dpkg-buildflags as Debian's own packages take them, so that the package's programs carry them.
# The build type keeps choosing optimisation and debug information; the sanitizer and fuzzer
# builds instrument in their own way and go without.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(VEMO_HARDENED OFF)
if(NOT DPKG_BUILDFLAGS OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR VEMO_SANITIZE OR VEMO_FUZZ)
    return()
endif()

function(vemo_distribution_flags variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${variable}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g)$")
    list(JOIN flags " " flags)
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

vemo_distribution_flags(CPPFLAGS preprocessor_flags)
vemo_distribution_flags(CXXFLAGS compiler_flags)
vemo_distribution_flags(LDFLAGS linker_flags)
string(APPEND CMAKE_CXX_FLAGS " ${preprocessor_flags} ${compiler_flags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${linker_flags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${linker_flags}")
set(VEMO_HARDENED ON)
message(STATUS "Hardening flags from dpkg-buildflags: ${preprocessor_flags} ${compiler_flags} ${linker_flags}")
