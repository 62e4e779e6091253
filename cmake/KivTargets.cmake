# Common settings for every target of the project.

function(kiv_target_defaults target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wshadow -Wconversion -Wno-sign-conversion)
    endif()
    if(KIV_WINDOWS)
        target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
    endif()
    if(KIV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# A Windows program or DLL: static runtime, so that it needs nothing beyond the system's own DLLs; the same
# bytes from the same sources (no link time stamp); and the suite's version resource.
#   kiv_windows_program(target [DESCRIPTION "what it is, in English"])
# A shipped image says what it is; a test or helper image gets a description that says it is one.
function(kiv_windows_program target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    kiv_target_defaults(${target})
    if(MSVC)
        set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
        target_link_options(${target} PRIVATE /Brepro)
    else()
        # Stripped like the product in release builds: Wine maps the whole image, symbols included.
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>
                                              -Wl,--no-insert-timestamp)
    endif()
    if(NOT ARG_DESCRIPTION)
        set(ARG_DESCRIPTION "${target}, a test and development program of Kiv (not shipped)")
    endif()
    kiv_version_resource(${target} "${ARG_DESCRIPTION}")
endfunction()

# The version resource of a Windows image: file and product version (KIV_VERSION), product name "Kiv", the
# description, the original file name and the copyright line. kiv_windows_program gives every image one.
function(kiv_version_resource target description)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set(KIV_RC_FILETYPE VFT_DLL)
    else()
        set(KIV_RC_FILETYPE VFT_APP)
    endif()
    set(KIV_RC_TARGET ${target})
    set(KIV_RC_DESCRIPTION "${description}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
    file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# A file of the product: installed into the top of the installation (the zip and the installer's folder)
# by the component "product", which `./kiv dist` installs; the target kiv_product builds them all.
#   kiv_install_product(target)
function(kiv_install_product target)
    install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT product EXCLUDE_FROM_ALL)
    if(NOT TARGET kiv_product)
        add_custom_target(kiv_product)
    endif()
    add_dependencies(kiv_product ${target})
endfunction()

# A GoogleTest program of the host build.
function(kiv_native_test target)
    add_executable(${target} ${ARGN})
    kiv_target_defaults(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()

# Where the tests of the Windows build run: under the cross-compiling emulator (Wine) when the toolchain names
# one, directly on Windows itself, and nowhere otherwise (the i686 build here, which is checked statically).
option(KIV_WINDOWS_TESTS_DIRECT "Register the Windows build's tests to run directly, as on Windows itself"
       ${CMAKE_HOST_WIN32})

# Registers a test of the Windows build:
#   kiv_windows_test(NAME name COMMAND command... [LINUX_ONLY reason])
# Under Wine it has the label `wine`. A test that only the Linux harness can run (LINUX_ONLY: it drives the X
# display through xdotool, is a shell script, or needs Wine's own devices or prefixes) has the label
# `linux-only` as well; run directly on Windows it is listed with that label and skipped, saying why.
function(kiv_windows_test)
    cmake_parse_arguments(ARG "" "NAME;LINUX_ONLY" "COMMAND" ${ARGN})
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
        set(labels wine)
        if(ARG_LINUX_ONLY)
            list(APPEND labels linux-only)
        endif()
    elseif(KIV_WINDOWS_TESTS_DIRECT)
        if(ARG_LINUX_ONLY)
            add_test(NAME ${ARG_NAME} COMMAND ${CMAKE_COMMAND} -E echo "skipped on Windows: ${ARG_LINUX_ONLY}")
            set_tests_properties(${ARG_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped on Windows: ")
            set(labels linux-only)
        else()
            add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
            set(labels windows)
        endif()
    else()
        return()
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

# A GoogleTest program of the Windows build, registered by kiv_windows_test:
#   kiv_wine_test(target [LINUX_ONLY reason] sources...)
function(kiv_wine_test target)
    cmake_parse_arguments(ARG "" "LINUX_ONLY" "" ${ARGN})
    add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
    kiv_windows_program(${target})
    target_link_libraries(${target} PRIVATE gtest_main)
    if(ARG_LINUX_ONLY)
        kiv_windows_test(NAME ${target} COMMAND ${target} LINUX_ONLY "${ARG_LINUX_ONLY}")
    else()
        kiv_windows_test(NAME ${target} COMMAND ${target})
    endif()
endfunction()

# A platform-free core: a static library built for every target, whose tests run on the host.
#   kiv_core(name SOURCES a.cpp ... TESTS tests/a_test.cpp ...)
function(kiv_core name)
    cmake_parse_arguments(ARG "" "" "SOURCES;TESTS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    kiv_target_defaults(${name})
    if(NOT KIV_WINDOWS AND ARG_TESTS)
        kiv_native_test(${name}_test ${ARG_TESTS})
        target_link_libraries(${name}_test PRIVATE ${name})
    endif()
endfunction()

# A coverage-guided fuzz target of the `fuzz` build (clang's libFuzzer with ASan and UBSan):
#   kiv_fuzz_target(name SOURCES a.cpp ... LIBS lib ... CORPUS dir)
# CORPUS is the kept corpus in the source tree; it is only read. New inputs go to build/<preset>/fuzz/<name>.
# ctest runs each target for KIV_FUZZ_SECONDS; `./kiv fuzz` runs them longer. The target kiv_fuzz_targets
# builds them all.
function(kiv_fuzz_target name)
    if(NOT KIV_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    kiv_target_defaults(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT TARGET kiv_fuzz_targets)
        add_custom_target(kiv_fuzz_targets)
    endif()
    add_dependencies(kiv_fuzz_targets ${name})
    # The code under test is in the libraries: they need the coverage and the sanitizers too.
    foreach(lib ${ARG_LIBS})
        if(TARGET ${lib})
            target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize-recover=all)
        endif()
    endforeach()
    set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${KIV_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 ${work} ${ARG_CORPUS})
    math(EXPR limit "${KIV_FUZZ_SECONDS} + 300")
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
endfunction()
