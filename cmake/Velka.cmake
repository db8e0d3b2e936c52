# Build rules shared by every folder.
include(GoogleTest)

set(VELKA_WARNINGS -Wall -Wextra -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(VELKA_WERROR)
    list(APPEND VELKA_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${VELKA_WARNINGS}>")

if(VELKA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VELKA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VELKA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VELKA_SANITIZE must be empty, address or thread")
endif()

# The environment of every test, passed on to the programs it starts: the
# signature artwork (every pixel names its bitmap); under AddressSanitizer the
# leak check's suppressions, and intercept_tls_get_addr=0. GCC 12's runtime
# takes a loaded library's block of thread-locals that starts 16 bytes into a
# page for one with the header glibc dropped in 2.25, reads its range from the
# two words before it, and the leak check at exit dies scanning that range
# ("Tracer caught signal 11") after the test passed. Glibc mallocs the blocks
# now: they are scanned as heap without the hook (tests/support/LeakCheckProbe.cpp).
set(VELKA_TEST_ENVIRONMENT ENVIRONMENT_MODIFICATION VELKA_ART=set:signature)
if(VELKA_SANITIZE STREQUAL "address")
    list(APPEND VELKA_TEST_ENVIRONMENT ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:intercept_tls_get_addr=0")
endif()

# lld links the many test programs, and the sanitizer builds' large ones, in
# half the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELKA_HAVE_LLD)
if(VELKA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Coverage counters in every library, so the fuzzers see into the code they
# drive and not only into their own file.
if(VELKA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Adds every child folder of the current one that has a CMakeLists.txt, so a
# new area of tests, benchmarks or fuzz targets needs no edit here.
function(velka_add_child_directories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Test sources are compiled at -O1 in the release build: they mostly wait on
# ports and timers, and -O2 costs a third more compile time for nothing (g++
# needs -O1 for some of its warnings). Under the sanitizers at -O0: clang
# warns alike at every level, the sanitizer sees every access, and -O1 cost
# three to four times the compile time. The code they test keeps the build's
# own level.
function(velka_test_optimisation target)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:-O1>")
    if(VELKA_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# Each case's CTest TIMEOUT, and the least a folder may give: a case's own
# waits end by half of it (tests/support/TestSupport.h, CaseLimit), so that a
# hung case fails with its reasons and ends what it started before CTest
# kills it without a word. The half is twice the longest case on a loaded
# machine.
set(VELKA_CASE_TIMEOUT 240)

# velka_add_test(name SOURCES ... [LIBS ...] [THREADED] [SERIAL] [TIMEOUT s])
# THREADED tests (label "threaded") also run in the ThreadSanitizer build;
# SERIAL ones never run beside another test (they time things or hold shared
# resources). Others carry the label "unit". TIMEOUT: at least
# VELKA_CASE_TIMEOUT, its default.
function(velka_add_test name)
    cmake_parse_arguments(ARG "THREADED;SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # A folder's tests are few programs of many files, compiled in batches:
    # each batch parses the precompiled header and the product's headers once.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${VELKA_UNITY} UNITY_BUILD_BATCH_SIZE 6)
    if(TARGET velka_test_pch)
        target_precompile_headers(${name} REUSE_FROM velka_test_pch)
        # g++ 12 reports false array bounds in std::string with it (tests only;
        # clang's builds keep both warnings).
        target_compile_options(${name} PRIVATE "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-stringop-overflow>")
    endif()
    velka_test_optimisation(${name})
    if(VELKA_THREADED_TESTS_ONLY AND NOT ARG_THREADED)
        # Defined, so folders may still set its properties, but never built.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velka_test_support velka_kept_environment GTest::gtest_main)
        return()
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} velka_test_support velka_kept_environment GTest::gtest_main
        Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # One label each: a list would be split into property names on the way
    # through gtest_discover_tests.
    set(label unit)
    if(ARG_THREADED)
        set(label threaded)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${VELKA_CASE_TIMEOUT})
    elseif(ARG_TIMEOUT LESS VELKA_CASE_TIMEOUT)
        message(FATAL_ERROR "${name}: TIMEOUT ${ARG_TIMEOUT} is less than VELKA_CASE_TIMEOUT, ${VELKA_CASE_TIMEOUT} s: "
            "a case's waits end by half of that")
    endif()
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    # Listing a test program's cases can take seconds on a loaded machine under
    # the sanitizers: a time-out there would fail the whole run.
    # A parameterised case is named as GoogleTest names it (its generator's
    # name), never by its printed value: a struct prints as its bytes,
    # pointers included, different in every build.
    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    set(properties LABELS ${label} TIMEOUT ${ARG_TIMEOUT} ${VELKA_TEST_ENVIRONMENT})
    gtest_discover_tests(${name} ${discovery} PROPERTIES ${properties} RUN_SERIAL ${serial})
endfunction()

# velka_add_fuzzer(name SOURCES ... [LIBS ...])
# With VELKA_FUZZ the target is a libFuzzer binary; otherwise a replay driver.
# Either way ctest replays fuzz/corpus/<name>, and CI fuzzes a few seconds.
function(velka_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(NOT VELKA_FUZZ_TARGETS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        return()
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    if(VELKA_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name} PRIVATE velka_fuzz_replay)
    endif()
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    add_test(NAME fuzz.${name}.corpus COMMAND ${name} -runs=0 ${corpus})
    set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS "fuzz" TIMEOUT 300 ${VELKA_TEST_ENVIRONMENT})
endfunction()

# velka_add_bench(name SOURCES ... [LIBS ...])
function(velka_add_bench name)
    if(NOT VELKA_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

include(VelkaBridge)

# velka_add_main_job_target(name): a target that builds what the main job runs
# (programs, tools, bridge libraries, artwork): every executable, shared
# library and custom target outside tests/, bench/ and fuzz/. Called once at
# the end of the top folder, when every target is known.
function(velka_collect_job_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(found)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|UTILITY)$")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(child ${children})
        if(NOT child MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench|fuzz)(/|$)")
            velka_collect_job_targets(${child} more)
            list(APPEND found ${more})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

function(velka_add_main_job_target name)
    velka_collect_job_targets(${CMAKE_SOURCE_DIR} targets)
    add_custom_target(${name})
    add_dependencies(${name} ${targets})
endfunction()
