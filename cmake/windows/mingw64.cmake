# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers. The posix-threads
# variants are the ones that give std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEMO_MINGW_TRIPLE}-windres)

# Qt for Windows lives in a cache folder; the scripts pass it as VEMO_WINDOWS_QT.
set(CMAKE_FIND_ROOT_PATH /usr/${VEMO_MINGW_TRIPLE} ${VEMO_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every program runs under Wine here, so CTest can run the Windows tests.
find_program(VEMO_WINE_PROGRAM NAMES wine64 wine)
if(VEMO_WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VEMO_WINE_PROGRAM})
endif()

# Checks that CMake compiles on its own see the same Qt folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEMO_WINDOWS_QT)
