# shellcheck shell=bash
# Sourced by run-main.sh and run-velkagui.sh: builds the tree, makes the job's
# folder build/<job> with a copy of build/bin, starts a private message bus
# and points the programs' state (registry, runtime folder, snapshots, trace)
# into the folder. Afterwards: $root, $run, and $pids, whose processes end
# with the script.
#
#   velka_run_setup run-main
velka_run_setup() {
    root=$PWD
    tools/setup-deps.sh
    # The same cache as run-tests.sh: after the tests a fresh start builds in seconds.
    # shellcheck source=tools/compiler-cache.sh
    . tools/compiler-cache.sh
    cmake --preset release >/dev/null
    cmake --build --preset release

    run=$root/build/$1
    rm -rf "$run"
    mkdir -p "$run/snapshots" "$run/registry" "$run/runtime"
    chmod 700 "$run/runtime"
    # The programs keep files beside themselves: run a copy of build/bin.
    cp -r "$root/build/bin" "$run/bin"

    pids=()
    trap velka_run_cleanup EXIT

    local bus_address
    bus_address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 --address="unix:path=$run/bus" 3>"$run/bus.pid")
    pids+=("$(cat "$run/bus.pid")")
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    export VELKA_REGISTRY=$run/registry XDG_RUNTIME_DIR=$run/runtime VELKA_SNAPSHOT=$run/snapshots
    export VELKA_DISPLAY=${VELKA_DISPLAY:-headless} VELKA_TRACE=${VELKA_TRACE:-$run/trace.log}
}

velka_run_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}

# Waits up to 5 s for the simulator's link $1 to appear.
velka_wait_link() {
    for _ in $(seq 50); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# Asks the program with process id $1 to close (WM_CLOSE to "VELKA"), waits
# up to $2 tenths of a second, then ends it.
velka_close_program() {
    "$run/bin/velka-msg" send VELKA WM_CLOSE 0 0 >/dev/null 2>&1 || kill -TERM "$1"
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then
        # Last resort: a second signal ends it at once.
        echo "$(basename "$0"): pid $1 still running; ending it"
        kill -TERM "$1" 2>/dev/null && sleep 0.2 && kill -TERM "$1" 2>/dev/null
    fi
    wait "$1" || true
}
