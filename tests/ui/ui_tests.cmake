# Shared by the dialog test groups: a GoogleTest main that brings up a QApplication, helpers that
# act on modal windows, and a function that registers a group on the offscreen platform.
include_guard(GLOBAL)

add_library(vemo_ui_testing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/modal_helpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/qt_gtest_main.cpp)
target_link_libraries(vemo_ui_testing PUBLIC Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)

function(vemo_ui_test name)
    # PLATFORM: the offscreen platform with options (a screen of another size); TEST_PREFIX tells
    # apart the same tests run on it.
    cmake_parse_arguments(ARG "" "PLATFORM;TEST_PREFIX" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vemo_ui_testing ${ARG_LIBRARIES})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${ARG_TEST_PREFIX}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" LABELS ui TIMEOUT 60)
endfunction()
