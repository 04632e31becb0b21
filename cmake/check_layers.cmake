# Fails when a source file under src/ includes a folder of ours that its own
# folder may not use. The layers, lowest first:
#   common                      nothing of ours
#   host                        common
#   saved_login, updates        host, common
#   platform                    host, common (GTK, WebKit, GIO, glib, libsecret live here alone)
#   main                        anything (the top: wiring and start-up)
#   server                      common
#   contextgen                  common
# Run: cmake -DSRC=<repo>/src -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT SRC)
    message(FATAL_ERROR "check_layers: pass -DSRC=<source folder>")
endif()

set(allowed_common "")
set(allowed_host common)
set(allowed_saved_login common host)
set(allowed_updates common host)
set(allowed_platform common host)
set(allowed_main common host saved_login updates platform)
set(allowed_server common)
set(allowed_contextgen common)
set(layers common host saved_login updates platform main server contextgen)

file(GLOB folders RELATIVE "${SRC}" "${SRC}/*")
set(faults "")
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${SRC}/${folder}")
        continue()
    endif()
    if(NOT folder IN_LIST layers)
        string(APPEND faults "\n  src/${folder}: a folder with no layer (add it to cmake/check_layers.cmake)")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${SRC}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/.*" "\\1" target "${line}")
            if(target STREQUAL folder OR NOT target IN_LIST layers)
                continue()
            endif()
            if(NOT target IN_LIST allowed_${folder})
                string(APPEND faults "\n  src/${source}: ${folder} may not include ${target}/ (${line})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the layers:${faults}")
endif()
message(STATUS "Layers hold: every include under ${SRC} points down")
