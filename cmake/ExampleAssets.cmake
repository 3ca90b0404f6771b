# The target example_assets, for the tests and the fuzzers.

set(ZELVO_EXAMPLES_DIR ${PROJECT_SOURCE_DIR}/examples/effects)
set(ZELVO_GENERATED_ASSETS_DIR ${PROJECT_BINARY_DIR}/examples/effects)

# Each example's make_assets.py fills a folder of the build tree. Helpers that they share lie beside the folders.
file(GLOB scripts CONFIGURE_DEPENDS ${ZELVO_EXAMPLES_DIR}/*/make_assets.py)
file(GLOB helpers CONFIGURE_DEPENDS ${ZELVO_EXAMPLES_DIR}/*.py)
set(stamps "")
foreach(script ${scripts})
    cmake_path(GET script PARENT_PATH folder)
    cmake_path(GET folder FILENAME type)
    set(assets ${ZELVO_GENERATED_ASSETS_DIR}/${type})
    add_custom_command(OUTPUT ${assets}.stamp
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${assets}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${assets}
        COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${ZELVO_EXAMPLES_DIR} ${ZELVO_PYTHON} -B ${script} ${assets}
        COMMAND ${CMAKE_COMMAND} -E touch ${assets}.stamp
        DEPENDS ${script} ${helpers}
        COMMENT "Generating the example assets of ${type}"
        VERBATIM)
    list(APPEND stamps ${assets}.stamp)
endforeach()
add_custom_target(example_assets DEPENDS ${stamps})
