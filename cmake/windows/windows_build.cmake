# The Windows build (cross-compiled with cmake/windows/mingw64.cmake): vemo.exe, vemo-cli.exe and
# the tests that can run under Wine. The simulator, the lab, the benchmarks and the Linux tests
# stay Linux programs.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Sql)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
    WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 UNICODE _UNICODE
    # The C runtime's spelling of close-on-exec for open(): not inherited by child processes.
    O_CLOEXEC=_O_NOINHERIT
    # localtime_r and gmtime_r, which the C runtime has as the thread-safe forms.
    _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# The MinGW runtime is not linked in statically: build.sh ships its DLLs beside the programs.

foreach(layer common platform/random protocol/codec firmware/codec tools/testkit platform history
        protocol protocol/plant firmware ui app tools/cli)
    add_subdirectory(${layer})
endforeach()
# The window's program is a GUI program: no console opens with it.
set_target_properties(vemo PROPERTIES WIN32_EXECUTABLE ON)

option(VEMO_WINDOWS_TESTS "Build the tests that run under Wine" ON)
if(VEMO_WINDOWS_TESTS)
    enable_testing()
    # GoogleTest from Debian's sources, built with the cross compiler.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_subdirectory(tests/windows)
endif()
