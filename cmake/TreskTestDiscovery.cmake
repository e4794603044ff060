# tresk_discover_suites(<target> SOURCES <test sources...> PROPERTIES <test properties...>)
#
# Registers the tests of a GoogleTest program with ctest one suite at a time:
# each suite runs in a process of its own (--gtest_filter=Suite.*), named
# after the suite. A sanitized test program spends a third of a second
# starting and ending, which for most tests is more than the test itself.
# The suites of a source that skips single tests (GTEST_SKIP) are registered
# one test at a time instead, so that a test that cannot run here is reported
# as skipped on its own; a program whose run skipped any test (a suite whose
# fixture needs what is missing) exits with 77, which ctest reports as a skip.
# The tests are listed when ctest runs, from the program as it is then.

function(tresk_discover_suites target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PROPERTIES" ${ARGN})

    # The suites named in the sources that skip single tests.
    set(single "")
    foreach(source IN LISTS ARG_SOURCES)
        file(READ "${source}" text)
        if(NOT text MATCHES "GTEST_SKIP")
            continue()
        endif()
        string(REGEX MATCHALL "TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*" found "${text}")
        foreach(macro IN LISTS found)
            string(REGEX REPLACE ".*\\([ \t]*" "" suite "${macro}")
            list(APPEND single "${suite}")
        endforeach()
    endforeach()
    if(single)
        list(REMOVE_DUPLICATES single)
    endif()

    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(tresk_program [==[$<TARGET_FILE:${target}>]==])
set(tresk_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(tresk_single [==[${single}]==])
set(tresk_properties [==[${ARG_PROPERTIES}]==])
set(tresk_target [==[${target}]==])
include([==[${TRESK_TEST_DISCOVERY_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

set(TRESK_TEST_DISCOVERY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TreskTestDiscoveryRun.cmake")
