# The target example_assets, for the tests and the fuzzers.

set(ZELVO_EXAMPLES_DIR ${PROJECT_SOURCE_DIR}/examples/effects)
set(ZELVO_GENERATED_ASSETS_DIR ${PROJECT_BINARY_DIR}/examples/effects)

# Each example's make_assets.py fills a folder of the build tree.
file(GLOB scripts CONFIGURE_DEPENDS ${ZELVO_EXAMPLES_DIR}/*/make_assets.py)
set(stamps "")
foreach(script ${scripts})
    cmake_path(GET script PARENT_PATH folder)
    cmake_path(GET folder FILENAME type)
    zelvo_generate_assets(${script} ${ZELVO_GENERATED_ASSETS_DIR}/${type})
    list(APPEND stamps ${ZELVO_GENERATED_ASSETS_DIR}/${type}.stamp)
endforeach()
add_custom_target(example_assets DEPENDS ${stamps})
