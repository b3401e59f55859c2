# Shared build helpers: source collection and the test-area executables.

# Sources of one folder tree, picked up without listing each file, so that
# work on separate subsystems never edits the same list.
function(corvanta_collect_sources out_var)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc" "${dir}/*.ui")
        list(APPEND files ${found})
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# AUTOMOC only reruns when files it already knows change, so a new source
# file found by the glob would go without its moc output. When a target's
# list of sources changes, its autogen stamp is dropped and AUTOMOC runs again.
function(corvanta_track_sources target)
    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    string(REPLACE ";" "\n" content "${sources}")
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    set(previous "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE "${list_file}" "${content}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()

# The CTest time-out of one area. Sanitized builds run two to three times
# slower, so `make asan` configures its build folder with a larger one.
set(CORVANTA_TEST_TIMEOUT 900 CACHE STRING "CTest time-out of one test area, in seconds")

# One Qt Test executable per area (tests/<area>); every test class in the
# folder registers itself with the shared runner.
function(corvanta_add_test_area area)
    cmake_parse_arguments(ARG "" "SHARDS" "LIBRARIES" ${ARGN})
    corvanta_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}/${area}")
    set(target "tst_${area}")
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE corvanta_testlib ${ARG_LIBRARIES})
    # The QTRY_ macros' limits grow with the machine's load (TestTime).
    target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/tests/common/ScaledTryMacros.h>")
    corvanta_track_sources(${target})
    # A large area runs as several tests side by side, each taking every
    # n-th test class.
    if(ARG_SHARDS AND ARG_SHARDS GREATER 1)
        foreach(shard RANGE 1 ${ARG_SHARDS})
            add_test(NAME ${area}-${shard}
                COMMAND "${CMAKE_SOURCE_DIR}/tests/run-test.sh" "$<TARGET_FILE:${target}>")
            set_tests_properties(${area}-${shard} PROPERTIES
                ENVIRONMENT "CORVANTA_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVANTA_BUILD_DIR=${CMAKE_BINARY_DIR};CORVANTA_TEST_SHARD=${shard}/${ARG_SHARDS};CORVANTA_TEST_AREA=${area}-${shard}"
                TIMEOUT ${CORVANTA_TEST_TIMEOUT})
        endforeach()
        return()
    endif()
    add_test(NAME ${area}
        COMMAND "${CMAKE_SOURCE_DIR}/tests/run-test.sh" "$<TARGET_FILE:${target}>")
    set_tests_properties(${area} PROPERTIES
        ENVIRONMENT "CORVANTA_SOURCE_DIR=${CMAKE_SOURCE_DIR};CORVANTA_BUILD_DIR=${CMAKE_BINARY_DIR};CORVANTA_TEST_AREA=${area}"
        TIMEOUT ${CORVANTA_TEST_TIMEOUT})
endfunction()
