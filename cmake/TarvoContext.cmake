# tarvo_add_context(<target> EMBED_DIR <dir>): a static library holding the
# application context generated from config/ and the given web build.
function(tarvo_add_context target)
    cmake_parse_arguments(ARG "" "EMBED_DIR;QUALITY" "" ${ARGN})
    if(NOT EXISTS "${ARG_EMBED_DIR}/index.html")
        message(FATAL_ERROR
            "The web build to embed is missing: ${ARG_EMBED_DIR}/index.html not found.\n"
            "Run `npm run build:desktop` at the repository root, or configure with "
            "-DTARVO_EMBED_DIR=<folder holding index.html>.")
    endif()
    if(NOT ARG_QUALITY)
        set(ARG_QUALITY 11)
    endif()
    file(GLOB_RECURSE embedded CONFIGURE_DEPENDS "${ARG_EMBED_DIR}/*")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
    set(config_files
        "${PROJECT_SOURCE_DIR}/config/tarvo.conf.json"
        "${PROJECT_SOURCE_DIR}/config/permissions/tarvo.json"
        "${PROJECT_SOURCE_DIR}/config/capabilities/main.json")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND tarvo_generate_context
            --config "${PROJECT_SOURCE_DIR}/config/tarvo.conf.json"
            --permissions "${PROJECT_SOURCE_DIR}/config/permissions/tarvo.json"
            --capability "${PROJECT_SOURCE_DIR}/config/capabilities/main.json"
            --embed "${ARG_EMBED_DIR}"
            --quality ${ARG_QUALITY}
            --out "${out}"
            ${TARVO_GENERATOR_SETTINGS}
        DEPENDS tarvo_generate_context ${config_files} ${embedded}
        COMMENT "Generating application context ${target} from ${ARG_EMBED_DIR}"
        VERBATIM)
    add_library(${target} STATIC "${out}")
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
