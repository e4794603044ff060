# Run by ctest (through the include file tresk_discover_suites writes): lists
# the program's tests and registers its suites, or the single tests of the
# suites named in tresk_single.

if(NOT EXISTS "${tresk_program}")
    add_test("${tresk_target}_NOT_BUILT" "${tresk_target}_NOT_BUILT")
    return()
endif()

execute_process(COMMAND "${tresk_program}" --gtest_list_tests
                WORKING_DIRECTORY "${tresk_directory}"
                TIMEOUT 60
                OUTPUT_VARIABLE tresk_listed
                ERROR_VARIABLE tresk_errors
                RESULT_VARIABLE tresk_result)

if(NOT tresk_result EQUAL 0)
    add_test("${tresk_target}_NOT_LISTED" "${tresk_target}_NOT_LISTED")
    message(WARNING "${tresk_program} --gtest_list_tests failed (${tresk_result}): ${tresk_errors}")
    return()
endif()

string(REPLACE "\n" ";" tresk_lines "${tresk_listed}")
set(tresk_suite "")
set(tresk_suite_registered FALSE)

foreach(tresk_line IN LISTS tresk_lines)
    # A suite line ends with a dot (a parameter comment may follow); a test
    # line is indented.
    string(REGEX REPLACE "[ \t]+#.*" "" tresk_line "${tresk_line}")
    if(tresk_line MATCHES "^([A-Za-z0-9_/]+)\\.$")
        set(tresk_suite "${CMAKE_MATCH_1}")
        set(tresk_suite_registered FALSE)
    elseif(tresk_line MATCHES "^  ([A-Za-z0-9_/]+)$" AND NOT tresk_suite STREQUAL "")
        set(tresk_case "${CMAKE_MATCH_1}")
        string(REGEX REPLACE ".*/" "" tresk_base "${tresk_suite}")
        list(FIND tresk_single "${tresk_base}" tresk_found)
        if(NOT tresk_found EQUAL -1)
            set(tresk_name "${tresk_suite}.${tresk_case}")
            set(tresk_filter "${tresk_suite}.${tresk_case}")
        elseif(NOT tresk_suite_registered)
            set(tresk_name "${tresk_suite}")
            set(tresk_filter "${tresk_suite}.*")
            set(tresk_suite_registered TRUE)
        else()
            continue()
        endif()
        add_test("${tresk_name}" "${tresk_program}" "--gtest_filter=${tresk_filter}")
        set_tests_properties("${tresk_name}" PROPERTIES WORKING_DIRECTORY "${tresk_directory}" SKIP_RETURN_CODE 77
                             ${tresk_properties})
    endif()
endforeach()
