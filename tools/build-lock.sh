# shellcheck shell=bash
# One build of this checkout at a time: the jobs and the test command hold
# this lock around set-up, configure and build (two at once on a fresh clone
# wrote the same build folder: "Bus error", a half-written a.out). A second
# one says whose turn it is and waits; a signal ends its wait at once.
#
#   build_lock_take NAME          NAME: who waits, for the line it says
#   build_lock_release
#   apart VAR build_tree PRESET [NINJA ARGUMENT...]

# shellcheck source=tools/apart.sh
. "${BASH_SOURCE[0]%/*}/apart.sh"

build_lock_fd=

build_lock_take() {
    local said=
    mkdir -p build
    # Closed again before anything long-lived starts (apart closes it too).
    exec {build_lock_fd}>>build/.build.lock
    # A second at a time: a trap runs only once a foreground command ends.
    local status
    for (( ; ; )); do
        status=0
        flock -w 1 "$build_lock_fd" || status=$?
        [ "$status" = 1 ] || return "$status" # 1: not yet
        if [ -z "$said" ]; then
            { echo "$1: waiting for another build of this checkout to end (build/.build.lock)"; } 2>/dev/null || true
            said=1
        fi
    done
}

build_lock_release() {
    [ -n "$build_lock_fd" ] || return 0
    exec {build_lock_fd}>&-
    build_lock_fd=
}

# Configures the preset $1 and builds its folder: apart, as it ends in
# ninja (so that waiting for it waits for ninja, which ends its compilers
# first). Ninja itself, not `cmake --build`: that starts ninja with its
# signals reset, and a `stty tostop` terminal would stop it at its first line.
build_tree() {
    local folder=build
    [ "$1" = release ] || folder=build-$1
    cmake --preset "$1" >/dev/null || return
    exec ninja -C "$folder" "${@:2}"
}
