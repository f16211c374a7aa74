# cmake -DBROWSER=chromium|firefox -DOUTPUT=<folder> -P assemble.cmake: writes the folder a browser
# loads: the shared code as it is, and a manifest made of manifests/common.json with the browser's
# own members (manifests/<browser>.json) set over it. The folder is replaced whole, so a file
# removed from the sources does not linger in it.
cmake_minimum_required(VERSION 3.19)
set(source ${CMAKE_CURRENT_LIST_DIR})
if(NOT BROWSER OR NOT EXISTS ${source}/manifests/${BROWSER}.json OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DBROWSER=chromium|firefox -DOUTPUT=<folder> -P assemble.cmake")
endif()

file(READ ${source}/manifests/common.json manifest)
file(READ ${source}/manifests/${BROWSER}.json own)
string(JSON count LENGTH "${own}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name MEMBER "${own}" ${index})
    string(JSON type TYPE "${own}" "${name}")
    string(JSON value GET "${own}" "${name}")
    # GET gives a string's text without its quotes; SET wants JSON.
    if(type STREQUAL "STRING")
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        set(value "\"${value}\"")
    endif()
    string(JSON manifest SET "${manifest}" "${name}" "${value}")
endforeach()

file(REMOVE_RECURSE ${OUTPUT})
file(COPY ${source}/shared/ DESTINATION ${OUTPUT})
file(WRITE ${OUTPUT}/manifest.json "${manifest}\n")
