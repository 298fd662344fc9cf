# Registers a group of dialog tests: the shared main and helpers, on the offscreen platform.
include_guard(GLOBAL)

function(vemo_ui_test name)
    # PLATFORM: the offscreen platform with options (a screen of another size); TEST_PREFIX tells
    # apart the same tests run on it.
    cmake_parse_arguments(ARG "" "PLATFORM;TEST_PREFIX" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vemo_test_support ${ARG_LIBRARIES})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${ARG_TEST_PREFIX}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" LABELS ui TIMEOUT 60)
endfunction()
