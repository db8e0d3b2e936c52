# Fails when a test's name does not say its case alone: GoogleTest's
# "# GetParam() = ..." or "# TypeParam = ..." tail, a parameter printed as its
# bytes ("16-byte object <...>", pointers included, other in every build), or
# any character outside [A-Za-z0-9_./:-], but for a typed case's type at the
# end (Suite.Case<Type>, as CTest names it).
#
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build tree> -P TestNames.cmake
#   cmake -DLISTING=<file> -P TestNames.cmake
# LISTING, when given, replaces the listing of `ctest -N` (the check's own test).

if(LISTING)
    file(READ ${LISTING} listing)
else()
    execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR} OUTPUT_VARIABLE listing ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "ctest -N failed (${result}):\n${errors}")
    endif()
endif()

# A list splits at ';' and keeps '[...]' whole: neither may stay in a name.
string(REGEX REPLACE "[][;\\]" "?" listing "${listing}")
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${listing}")
list(LENGTH lines count)
if(count LESS 1)
    message(FATAL_ERROR "no test names in the listing:\n${listing}")
endif()

set(bad "")
set(longest 0)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
    string(LENGTH "${name}" length)
    if(length GREATER longest)
        set(longest ${length})
        set(longest_name "${name}")
    endif()
    if(name MATCHES "GetParam|TypeParam|-byte object" OR NOT name MATCHES "^[A-Za-z0-9_./:-]+(<[A-Za-z0-9_:]+>)?$")
        list(APPEND bad "${name}")
    endif()
endforeach()

if(bad)
    list(LENGTH bad bad_count)
    list(JOIN bad "\n  " text)
    message(FATAL_ERROR "${bad_count} of ${count} test names do not say their case alone:\n  ${text}\n"
        "Name a parameterised case by a generator (INSTANTIATE_TEST_SUITE_P's fourth argument).")
endif()
message(STATUS "${count} test names, each its case alone; the longest, ${longest} characters: ${longest_name}")
