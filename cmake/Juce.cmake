# deps::juce: the JUCE modules that we use, compiled from the packaged sources without a GUI.

find_path(ZELVO_JUCE_DIR juce_core/juce_core.h HINTS /usr/share/juce/modules REQUIRED)

add_library(juce_settings INTERFACE)
target_include_directories(juce_settings SYSTEM INTERFACE ${ZELVO_JUCE_DIR})
target_compile_definitions(juce_settings INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=0
    # JUCE's debug assertions reject XML names that our formats use ("0", "filter:2").
    JUCE_FORCE_DEBUG=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_XRANDR=0
    JUCE_USE_XINERAMA=0
    JUCE_USE_XSHM=0
    JUCE_USE_XRENDER=0
    JUCE_USE_XCURSOR=0)

add_library(juce_modules STATIC ${CMAKE_CURRENT_LIST_DIR}/JuceColour.cpp)
foreach(module core events data_structures cryptography audio_basics audio_processors)
    target_sources(juce_modules PRIVATE ${ZELVO_JUCE_DIR}/juce_${module}/juce_${module}.cpp)
endforeach()
target_compile_options(juce_modules PRIVATE -w)
if(ZELVO_SANITIZE MATCHES undefined)
    # Type checks would keep the unused GUI classes alive at link time.
    target_compile_options(juce_modules PRIVATE -fno-sanitize=undefined,float-cast-overflow)
endif()
if(ZELVO_BUILD_FUZZERS)
    # The fuzzers are to explore our code.
    target_compile_options(juce_modules PRIVATE -fno-sanitize=fuzzer-no-link)
    # Clang's list of guarded globals would keep the GUI classes alive too.
    set_source_files_properties(
        ${ZELVO_JUCE_DIR}/juce_audio_processors/juce_audio_processors.cpp ${CMAKE_CURRENT_LIST_DIR}/JuceColour.cpp
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=address)
endif()
target_link_libraries(juce_modules PUBLIC juce_settings PRIVATE deps::zlib Threads::Threads ${CMAKE_DL_LIBS})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    target_link_libraries(juce_modules PRIVATE atomic)
    # With 32-bit offsets, readdir fails on file systems that have 64-bit directory cookies.
    set_source_files_properties(${ZELVO_JUCE_DIR}/juce_core/juce_core.cpp PROPERTIES
        COMPILE_DEFINITIONS _FILE_OFFSET_BITS=64)
endif()

add_library(juce INTERFACE)
add_library(deps::juce ALIAS juce)
target_link_libraries(juce INTERFACE juce_modules)

# JUCE's headers are precompiled once, and every target that depends on JUCE includes the result.
# CMake's own support would build one copy a target, in a place that defeats the compiler cache.
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU OR ZELVO_BUILD_FUZZERS)
    set(header ${PROJECT_BINARY_DIR}/pch/JuceHeaders.h)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/JuceHeaders.h ${header} COPYONLY)
    add_library(juce_headers OBJECT ${header})
    set_source_files_properties(${header} PROPERTIES LANGUAGE CXX)
    target_compile_options(juce_headers PRIVATE -x c++-header
        # A cached copy must not depend on the age of its inputs.
        "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp -fpch-instantiate-templates>")
    target_link_libraries(juce_headers PRIVATE juce_settings)
    # Clang's precompiled header records the header by its absolute path, so a copy that the cache
    # brought from another checkout is refused as corrupt. GCC's can be shared.
    if(CMAKE_CXX_COMPILER_ID STREQUAL Clang)
        set_target_properties(juce_headers PROPERTIES CXX_COMPILER_LAUNCHER "")
    endif()
    add_custom_command(OUTPUT ${header}.gch
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_OBJECTS:juce_headers> ${header}.gch
        DEPENDS juce_headers $<TARGET_OBJECTS:juce_headers>)
    add_custom_target(juce_precompiled DEPENDS ${header}.gch)
    add_dependencies(juce juce_precompiled)
    target_compile_options(juce INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${header}>")
    # The header was compiled with -fPIC, and would be passed over in silence under a program's -fPIE.
    target_compile_options(juce INTERFACE "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fPIC;-Winvalid-pch>")
endif()
