# Registers a group of dialog tests: the shared main and helpers, on the offscreen platform.
include_guard(GLOBAL)

function(vemo_ui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vemo_test_support ${ARG_LIBRARIES})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ui TIMEOUT 60)
endfunction()
