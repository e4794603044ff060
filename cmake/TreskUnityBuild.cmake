# Unity build of our own libraries and programs: the units of a target are
# compiled in batches, so the headers they share are parsed once per batch.
# It makes a full build several times faster on few cores, and an
# incremental one slower, so it is off by default and on for the test run.
option(TRESK_UNITY_BUILD "Compile the units of each target in batches" OFF)
set(TRESK_UNITY_BATCH_SIZE 16 CACHE STRING "Units per batch of a unity build")

function(tresk_use_unity_build)
    if(NOT TRESK_UNITY_BUILD)
        return()
    endif()
    tresk_own_targets(targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            set_target_properties(${target} PROPERTIES
                UNITY_BUILD ON
                UNITY_BUILD_BATCH_SIZE ${TRESK_UNITY_BATCH_SIZE})
        endif()
    endforeach()
endfunction()
