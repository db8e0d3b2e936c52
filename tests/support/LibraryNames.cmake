# Fails when a bridge library is known by its name in the families' code, in
# the common files they build on or in the tools that drive them, outside
# what is meant to know it: a profile header (*Profile.h), the CMake lines
# and the data files (screens, scenarios). A folder or include path equal
# to a name ("KAZNOK7/Main") is no mention, nor is a longer name
# (KAZNOK7_Init, KAZNOK72013); a built library's path (build/bin/<name>.so)
# and --profile <name> in a tool's usage text are examples.
#
#   cmake -DSOURCE_DIR=<tree> -DLIBRARIES=<name,...> [-DFILES=<file>]
#         -P LibraryNames.cmake
# FILES, when given, replaces the scan of the tree (the test's own check).

string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
list(LENGTH LIBRARIES count)
if(count LESS 1)
    message(FATAL_ERROR "no library names: the build's list is empty")
endif()

if(NOT FILES)
    foreach(room CECommonFiles KAZNOK5 KAZNOK7 KAZNOYFS KAZNOSM2K10 tools/velka-sim tools/velka-bridge-host)
        file(GLOB_RECURSE found LIST_DIRECTORIES false "${SOURCE_DIR}/${room}/*.h" "${SOURCE_DIR}/${room}/*.cpp")
        list(APPEND FILES ${found})
    endforeach()
endif()

set(word "A-Za-z0-9_")
set(mentions "")
foreach(file ${FILES})
    get_filename_component(name ${file} NAME)
    if(name MATCHES "Profile\\.h$")
        continue()
    endif()
    file(STRINGS ${file} lines REGEX "KAZNO")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "build/bin/[${word}]+\\.so" "" line "${line}")
        string(REGEX REPLACE "--profile [${word}]+" "" line "${line}")
        foreach(library ${LIBRARIES})
            if(line MATCHES "(^|[^${word}])${library}([^${word}/]|$)")
                file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
                string(STRIP "${line}" shown)
                list(APPEND mentions "${where}: ${library}: ${shown}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(mentions)
    list(JOIN mentions "\n  " text)
    message(FATAL_ERROR "A library is named outside its profile, CMake line and data:\n  ${text}\n"
        "What differs between libraries belongs in the profile.")
endif()
message(STATUS "${count} libraries, none named in family code")
