# The suite's one version number.
#
# A release is the project's version (project(Kiv VERSION ...)) on a commit tagged v<version>. Between
# releases the number says how far the build is from the release, as git describe does:
# <version>-<commits since the tag, or since the first commit when there is no tag>-g<commit>, with "-dirty"
# when the work tree has changes. A cache value KIV_VERSION, when given, is taken as it is.
#
# Included from the top CMakeLists.txt after project(), it sets KIV_VERSION, KIV_VERSION_NUMBERS (the four
# numbers of a Windows version resource: major, minor, patch and the commits since the release) and writes
# the version to kiv-version.txt in the build folder, where ./kiv dist reads it. The number is worked out
# when the build folder is configured: ./kiv dist configures its folder every time.

function(kiv_describe_version base out)
    find_package(Git QUIET)
    set(source ${CMAKE_CURRENT_LIST_DIR}/..)
    if(NOT GIT_FOUND OR NOT EXISTS ${source}/.git)
        set(${out} ${base} PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source} rev-parse --short=10 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
        set(${out} ${base} PARENT_SCOPE)
        return()
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source} rev-list --count v${base}..HEAD
                    OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_tag ERROR_QUIET)
    if(no_tag)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source} rev-list --count HEAD
                        OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(version ${base})
    if(no_tag OR NOT count EQUAL 0)
        string(APPEND version "-${count}-g${commit}")
    endif()
    if(changes)
        string(APPEND version "-dirty")
    endif()
    set(${out} ${version} PARENT_SCOPE)
endfunction()

# The four numbers of a version text: 1.2.3-45-gabc -> 1,2,3,45 (the last one at most 65535).
function(kiv_version_numbers version out)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(-([0-9]+)-g)?")
        message(FATAL_ERROR "KIV_VERSION ${version} does not begin with MAJOR.MINOR.PATCH")
    endif()
    set(build 0)
    if(CMAKE_MATCH_5)
        set(build ${CMAKE_MATCH_5})
        if(build GREATER 65535)
            set(build 65535)
        endif()
    endif()
    set(${out} "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${build}" PARENT_SCOPE)
endfunction()

set(KIV_VERSION "" CACHE STRING "The suite's version; empty: the project's version and git describe")
if(KIV_VERSION)
    set(KIV_VERSION ${KIV_VERSION})
else()
    kiv_describe_version(${PROJECT_VERSION} KIV_VERSION)
endif()
kiv_version_numbers(${KIV_VERSION} KIV_VERSION_NUMBERS)
string(REPLACE "," "." KIV_VERSION_DOTTED ${KIV_VERSION_NUMBERS})
# The copyright line of every image and of the installer.
set(KIV_COPYRIGHT "Copyright (c) 2026 the Kiv authors")
message(STATUS "Kiv version ${KIV_VERSION}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kiv-version.txt CONTENT "${KIV_VERSION}\n")
