# shellcheck shell=bash
# Sourced by run-main.sh and run-tests.sh: the compiler cache, when there is
# one. A second build on the same machine is then quick; paths are taken
# relative to the checkout, so another clone in another folder hits the same
# entries. A launcher already chosen by the caller stays.
if command -v ccache >/dev/null 2>&1 && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
    # The tests' precompiled header is rebuilt with its own time stamp.
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
