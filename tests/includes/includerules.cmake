# Reads every #include of the sources under SOURCE_DIR and fails, naming each offending line,
# when:
# - a file outside platform/ includes a header of Qt WebEngine, libical or QtKeychain, however
#   it is spelt, or a header of the web module in platform/webengine/;
# - a file of schedule/ or platform/ includes a header of any other folder, or a file of widgets/
#   a header of any folder but its own: those are what every other folder builds on, the doors to
#   the system and the timetable on one side, the program's own widget kit beside them.
#   cmake -DSOURCE_DIR=src -P includerules.cmake
cmake_minimum_required(VERSION 3.21)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "includerules: SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

file(GLOB children LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders)
foreach(child ${children})
    if(IS_DIRECTORY "${SOURCE_DIR}/${child}")
        list(APPEND folders ${child})
    endif()
endforeach()

set(broken)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hh" "${SOURCE_DIR}/*.hpp"
    "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.cxx")
foreach(source ${sources})
    string(REGEX MATCH "^[^/]+/" sourceFolder "${source}")
    get_filename_component(sourceDir "${SOURCE_DIR}/${source}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(quoted ${CMAKE_MATCH_1})
        set(header ${CMAKE_MATCH_2})
        # A header of the sources, as the compiler finds it: beside the including file for
        # quotes, else from the top of the sources.
        set(ours "")
        if(quoted STREQUAL "\"" AND EXISTS "${sourceDir}/${header}")
            get_filename_component(absolute "${sourceDir}/${header}" ABSOLUTE)
            file(RELATIVE_PATH ours "${SOURCE_DIR}" "${absolute}")
        else()
            string(REGEX MATCH "^[^/]+" first "${header}")
            if(first IN_LIST folders OR EXISTS "${SOURCE_DIR}/${header}")
                set(ours "${header}")
            endif()
        endif()
        string(REGEX MATCH "^[^/]+" oursFolder "${ours}")

        set(why "")
        if(NOT sourceFolder STREQUAL "platform/")
            string(TOLOWER "${header}" lower)
            if(ours MATCHES "^platform/webengine/")
                set(why "only platform/ reaches the web module")
            elseif(ours STREQUAL "" AND lower MATCHES "webengine")
                set(why "only platform/ sees Qt WebEngine")
            elseif(ours STREQUAL "" AND lower MATCHES "(^|/)(libical|ical[^/]*\\.h$)")
                set(why "only platform/ sees libical")
            elseif(ours STREQUAL "" AND lower MATCHES "keychain")
                set(why "only platform/ sees QtKeychain")
            endif()
        endif()
        if(sourceFolder MATCHES "^(schedule|platform)/$" AND oursFolder IN_LIST folders
           AND NOT oursFolder MATCHES "^(schedule|platform)$")
            set(why "${sourceFolder} includes no folder above or beside it")
        endif()
        if(sourceFolder STREQUAL "widgets/" AND oursFolder IN_LIST folders AND NOT oursFolder STREQUAL "widgets")
            set(why "widgets/ includes no folder above or beside it")
        endif()
        if(NOT why STREQUAL "")
            string(STRIP "${line}" line)
            list(APPEND broken "${source}: ${line}: ${why}")
        endif()
    endforeach()
endforeach()

foreach(line ${broken})
    message(NOTICE "${line}")
endforeach()
if(broken)
    message(FATAL_ERROR "includerules: headers out of their folders' reach, above")
endif()
