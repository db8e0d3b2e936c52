# shellcheck shell=bash
# One build of this checkout at a time: the jobs and the test command hold
# this lock around set-up, configure and build (two at once on a fresh clone
# wrote the same build folder: "Bus error", a half-written a.out). A second
# one says whose turn it is and waits; a signal ends its wait at once.
#
#   build_lock_take NAME          NAME: who waits, for the line it says
#   build_lock_release
#   apart VAR build_tree PRESET [NINJA ARGUMENT...]
#   build_tree_apart VAR PRESET [NINJA ARGUMENT...]     the build holding the lock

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

# Configures the preset $1 and builds its folder with ninja, with the
# arguments $2...: in a process that ends with its parent (the caller's
# shell), even one killed unseen (SIGKILL), once cmake or ninja has ended;
# ninja ends its steps first (each runs in a process group of its own, and
# outlives a ninja that died unseen). Given a descriptor of the build lock in
# build_tree_lock, that process holds it and cmake and ninja do not: the
# lock is free once the build has ended, and no step (nor a server one
# leaves running) holds it. Ninja itself, not `cmake --build`: that starts
# ninja with its signals reset, and a `stty tostop` terminal would stop it
# at its first line.
build_tree() {
    # Its parent: the one that started it apart, else the one it has now.
    local parent=${apart_parent:-}
    if [ "${apart_self:-}" != "$BASHPID" ]; then
        proc_read "$BASHPID" || true
        parent=$proc_parent
    fi
    export -f build_tree_held build_tree_step
    exec setpriv --pdeathsig TERM -- "$BASH" -c "$apart_orphan"'; build_tree_held "$@"' build_tree "$parent" "$@"
}

# As build_tree, apart: its process id in the variable named $1, and the
# build lock held by it too.
build_tree_apart() {
    # Hidden from apart, which closes that one.
    local build_tree_lock=$build_lock_fd build_lock_fd=''
    export build_tree_lock
    apart "$1" build_tree "${@:2}"
}

build_tree_held() {
    local folder=build step='' ended=''
    [ "$1" = release ] || folder=build-$1
    trap 'ended=1 && kill -TERM "$step" 2>/dev/null' TERM INT HUP
    build_tree_step cmake --preset "$1" >/dev/null || return
    build_tree_step ninja -C "$folder" "${@:2}"
}

# Runs $@ apart from the lock, with the parent-death signal, and waits for
# it to end: a signal's trap ends a wait early, not the step.
build_tree_step() {
    [ -z "$ended" ] || return 1
    if [ -n "${build_tree_lock:-}" ]; then
        setpriv --pdeathsig TERM -- "$@" {build_tree_lock}>&- &
    else
        setpriv --pdeathsig TERM -- "$@" &
    fi
    step=$!
    # A signal between the start and the line above found no step to end.
    [ -z "$ended" ] || kill -TERM "$step" 2>/dev/null || true
    while kill -0 "$step" 2>/dev/null; do wait "$step" || true; done
    # Its status: bash keeps an ended child's.
    wait "$step"
}
