# The keys that the library and the packing tool share, and the packing of readable sources into documents.

set(help "Folder with private-key.pem, document-key.hex and integrity-tag.txt (made when absent)")
if(NOT "$ENV{ZELVO_KEY_DIR}" STREQUAL "")
    file(REAL_PATH $ENV{ZELVO_KEY_DIR} from_environment EXPAND_TILDE)
    set(ZELVO_KEY_DIR ${from_environment} CACHE PATH ${help} FORCE)
endif()
set(ZELVO_KEY_DIR ${PROJECT_SOURCE_DIR}/build/keys CACHE PATH ${help})

set(ZELVO_CONFIG_COMMAND ${ZELVO_PYTHON} ${PROJECT_SOURCE_DIR}/tools/zelvo-config)

# Made while configuring, not as build outputs: cleaning a build must never delete keys.
execute_process(COMMAND ${ZELVO_CONFIG_COMMAND} keygen --keys ${ZELVO_KEY_DIR} --if-absent COMMAND_ERROR_IS_FATAL ANY)

# What is made from the keys follows their content, since supplied files may be older than the build.
set(digests "")
foreach(name private-key.pem document-key.hex integrity-tag.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELVO_KEY_DIR}/${name})
    file(SHA256 ${ZELVO_KEY_DIR}/${name} digest)
    string(APPEND digests ${digest})
endforeach()
string(SHA256 fingerprint ${digests})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/keys.fingerprint CONTENT ${fingerprint})
set(ZELVO_CONFIG_DEPENDS ${PROJECT_SOURCE_DIR}/tools/zelvo-config ${PROJECT_BINARY_DIR}/keys.fingerprint)

# zelvo_document(TARGET SOURCE file OUTPUT file [KIND document|external|filter] [SEARCH folders] [DEPENDS ...])
# A target that packs SOURCE. SEARCH names further folders with assets or mappings, such as generated ones.
function(zelvo_document target)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT;KIND" "SEARCH;DEPENDS" ${ARGN})
    cmake_path(ABSOLUTE_PATH ARG_SOURCE)
    cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(TRANSFORM ARG_SEARCH PREPEND --search=)
    list(TRANSFORM ARG_KIND PREPEND --kind=)
    set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND ${ZELVO_CONFIG_COMMAND} pack --keys ${ZELVO_KEY_DIR} --depfile ${depfile} ${ARG_KIND} ${ARG_SEARCH}
                ${ARG_SOURCE} ${ARG_OUTPUT}
        DEPENDS ${ARG_SOURCE} ${ARG_DEPENDS} ${ZELVO_CONFIG_DEPENDS}
        DEPFILE ${depfile}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        VERBATIM)
    add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()

# zelvo_generate_assets(SCRIPT FOLDER): has SCRIPT fill FOLDER afresh; what needs the files depends on FOLDER.stamp.
# The script may import the modules in examples/effects.
function(zelvo_generate_assets script folder)
    set(module_folder ${PROJECT_SOURCE_DIR}/examples/effects)
    file(GLOB modules CONFIGURE_DEPENDS ${module_folder}/*.py)
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${script})
    add_custom_command(OUTPUT ${folder}.stamp
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${module_folder} ${ZELVO_PYTHON} -B ${script} ${folder}
        COMMAND ${CMAKE_COMMAND} -E touch ${folder}.stamp
        DEPENDS ${script} ${modules}
        COMMENT "Running ${name}"
        VERBATIM)
endfunction()
