set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Every static library ends up inside the shared one, which exports the C interface and nothing else.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

add_compile_options(
    # Unused sections are dropped at link time; that is what frees JUCE from its GUI libraries.
    -ffunction-sections
    -fdata-sections
    # Nothing reads errno after a math call. NaN and infinity keep their meaning.
    -fno-math-errno
    # The same arithmetic on every processor.
    -ffp-contract=off
    # __FILE__ is relative to the repository.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
add_link_options(LINKER:--gc-sections LINKER:--as-needed)

set(ZELVO_WARNINGS -Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers)

set(ZELVO_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")
if(ZELVO_SANITIZE)
    add_compile_options(-fsanitize=${ZELVO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZELVO_SANITIZE})
    # Instrumentation confuses GCC's flow analysis; the plain builds keep this warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
        list(APPEND ZELVO_WARNINGS -Wno-maybe-uninitialized)
    endif()
endif()

find_program(ZELVO_CCACHE ccache)
if(ZELVO_CCACHE)
    # These settings let the cache serve precompiled headers, and other checkouts.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${ZELVO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
