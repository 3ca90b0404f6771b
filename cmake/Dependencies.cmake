# Third-party code, as deps::NAME targets. scripts/install-packages installs all of it.

# Debian's own interpreter has the packaged modules; another may come first on PATH.
find_program(ZELVO_PYTHON python3 HINTS /usr/bin REQUIRED)
find_package(Threads REQUIRED)

function(zelvo_system_library name library)
    find_library(ZELVO_LIBRARY_${name} ${library} REQUIRED)
    add_library(deps::${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(deps::${name} INTERFACE ${ZELVO_LIBRARY_${name}})
endfunction()

zelvo_system_library(protobuf protobuf)
zelvo_system_library(nanopb protobuf-nanopb)
zelvo_system_library(cryptopp crypto++)
zelvo_system_library(zlib z)
zelvo_system_library(soxr soxr)
zelvo_system_library(sndfile sndfile)
if(ZELVO_BUILD_BENCH)
    zelvo_system_library(fftw fftw3f)
    # A yardstick's own build, where one is named, instead of the system's library (the armv7-bench preset names
    # one with NEON, which scripts/install-packages armv7-bench makes).
    set(ZELVO_ZITA_DIR "" CACHE PATH "A build of zita-convolver to link the benchmarks with")
    if(ZELVO_ZITA_DIR)
        find_library(ZELVO_LIBRARY_zita_build zita-convolver PATHS ${ZELVO_ZITA_DIR}/lib NO_DEFAULT_PATH
                     NO_CMAKE_FIND_ROOT_PATH REQUIRED)
        add_library(deps::zita INTERFACE IMPORTED GLOBAL)
        target_link_libraries(deps::zita INTERFACE ${ZELVO_LIBRARY_zita_build})
        target_include_directories(deps::zita INTERFACE ${ZELVO_ZITA_DIR}/include)
    else()
        zelvo_system_library(zita zita-convolver)
    endif()
    target_link_libraries(deps::zita INTERFACE deps::fftw Threads::Threads)
endif()

find_path(ZELVO_EIGEN_DIR Eigen/Core PATH_SUFFIXES eigen3 REQUIRED)
add_library(deps::eigen INTERFACE IMPORTED GLOBAL)
target_include_directories(deps::eigen INTERFACE ${ZELVO_EIGEN_DIR})

include(Juce)
