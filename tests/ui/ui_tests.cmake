# Shared by the dialog test groups: a GoogleTest main that brings up a QApplication, helpers that
# act on modal windows, and a function that registers a group on the offscreen platform.
include_guard(GLOBAL)

add_library(vemo_ui_testing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/modal_helpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support/qt_gtest_main.cpp)
target_link_libraries(vemo_ui_testing PUBLIC Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)

function(vemo_ui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vemo_ui_testing ${ARG_LIBRARIES})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ui TIMEOUT 60)
endfunction()
