# The few kinds of target that the project has. A target is named after its folder.

# Adds every sub-folder that has a CMakeLists.txt.
function(zelvo_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list ${lists})
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# src/zdsp/core gives zelvo_zdsp_core; tests/zdsp/core gives test_zdsp_core.
function(zelvo_folder_target folder result)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "^src/" "zelvo/" name ${name})
    string(REGEX REPLACE "^tests/" "test/" name ${name})
    string(REPLACE "/" "_" name ${name})
    set(${result} ${name} PARENT_SCOPE)
endfunction()

# What all of our own code is compiled with.
function(zelvo_own_code target)
    target_compile_options(${target} PRIVATE ${ZELVO_WARNINGS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    if(ZELVO_BUILD_FUZZERS)
        target_compile_definitions(${target} PRIVATE ZELVO_FUZZING)
    endif()
endfunction()

# zelvo_library(SOURCES ... DEPENDS ...): this folder's static library, then its sub-folders.
function(zelvo_library)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    zelvo_folder_target(${CMAKE_CURRENT_SOURCE_DIR} target)
    add_library(${target} STATIC ${ARG_SOURCES})
    zelvo_own_code(${target})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    zelvo_add_subfolders()
endfunction()

# zelvo_collection(NAME): adds the sub-folders, and a target that links them all.
function(zelvo_collection name)
    get_property(added DIRECTORY PROPERTY SUBDIRECTORIES)
    if(NOT added)
        zelvo_add_subfolders()
    endif()
    add_library(${name} INTERFACE)
    get_property(folders DIRECTORY PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        zelvo_folder_target(${folder} member)
        if(TARGET ${member})
            target_link_libraries(${name} INTERFACE ${member})
        endif()
    endforeach()
endfunction()

# zelvo_test(SOURCES ... DEPENDS ... [THREADED]): this folder's test program, then its sub-folders.
# THREADED programs have suites with "Threaded" in their name, which also run under ThreadSanitizer.
function(zelvo_test)
    cmake_parse_arguments(ARG "THREADED" "" "SOURCES;DEPENDS" ${ARGN})
    if(ARG_THREADED OR NOT ZELVO_SANITIZE STREQUAL "thread")
        set(scope "")
    else()
        set(scope EXCLUDE_FROM_ALL)
    endif()
    zelvo_folder_target(${CMAKE_CURRENT_SOURCE_DIR} target)
    add_executable(${target} ${scope} ${ARG_SOURCES})
    zelvo_own_code(${target})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} zelvo_test_support GTest::gmock_main)
    if(NOT scope)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES)
    endif()
    zelvo_add_subfolders()
endfunction()

# zelvo_bench(NAME SOURCES ... DEPENDS ...): the benchmark program bench_NAME.
function(zelvo_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    zelvo_own_code(bench_${name})
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPENDS} zelvo_test_support benchmark::benchmark_main)
    add_dependencies(benchmarks bench_${name})
endfunction()
