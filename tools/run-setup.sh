# shellcheck shell=bash
# Sourced by run-main.sh and run-velkagui.sh: builds the tree, makes the job's
# folder build/<job> with a copy of build/bin, starts a private message bus
# and points the programs' state (registry, runtime folder, snapshots, trace)
# into the folder. Afterwards: $root, $run, and $pids, whose processes end
# with the script. A job notes what failed with velka_fail and ends with
# velka_finish: status 1 and the reason as the last line.
#
#   velka_run_setup run-main
velka_run_setup() {
    root=$PWD
    tools/setup-deps.sh
    # The same cache as run-tests.sh: after the tests a fresh start builds in seconds.
    # shellcheck source=tools/compiler-cache.sh
    . tools/compiler-cache.sh
    cmake --preset release >/dev/null
    # What the job runs only: tests, benchmarks and fuzzers are run-tests.sh's.
    cmake --build --preset release --target velka_main_job

    run=$root/build/$1
    rm -rf "$run"
    mkdir -p "$run/snapshots" "$run/registry" "$run/runtime"
    chmod 700 "$run/runtime"
    # The programs keep files beside themselves: run a copy of build/bin.
    cp -r "$root/build/bin" "$run/bin"

    pids=()
    velka_failure=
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

# Starts velka-sim on the link $run/com4 with the options given (its log in
# $run/velka-sim.log) and waits for the link; $sim is its process id.
velka_start_simulator() {
    "$run/bin/velka-sim" --link "$run/com4" "$@" --linger 600000 >"$run/velka-sim.log" 2>&1 &
    sim=$!
    pids+=("$sim")
    if ! velka_wait_link "$run/com4"; then
        velka_check_simulator "$sim"
        velka_fail "velka-sim made no link $run/com4 within 5 s (log: $run/velka-sim.log)"
        velka_finish
    fi
}

# Waits up to 5 s for the simulator's link $1 to appear.
velka_wait_link() {
    for _ in $(seq 50); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# Asks the program with process id $1 to close (WM_CLOSE to "VELKA"), waits
# up to $2 tenths of a second, then ends it. A failure when it had to be
# ended or ended with a non-zero status.
velka_close_program() {
    local forced=0 status=0
    "$run/bin/velka-msg" send VELKA WM_CLOSE 0 0 >/dev/null 2>&1 || kill -TERM "$1"
    for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$1" 2>/dev/null; then
        # Last resort: a second signal ends it at once.
        echo "$(basename "$0"): pid $1 still running; ending it"
        forced=1
        kill -TERM "$1" 2>/dev/null && sleep 0.2 && kill -TERM "$1" 2>/dev/null
    fi
    wait "$1" || status=$?
    if [ "$forced" = 1 ]; then
        velka_fail "pid $1 did not close within $(($2 / 10)) s"
    elif [ "$status" != 0 ]; then
        velka_fail "pid $1 ended with status $status (trace: $VELKA_TRACE)"
    fi
}

# A failure unless the simulator (pid $1) is still serving: when it ended,
# its status and its log's last line say why.
velka_check_simulator() {
    kill -0 "$1" 2>/dev/null && return 0
    local status=0
    wait "$1" || status=$?
    velka_fail "velka-sim ended early with status $status: $(tail -n 1 "$run/velka-sim.log" 2>/dev/null)"
}

# Ends the script: with the first failure's reason as its last line and
# status 1, else 0.
velka_finish() {
    if [ -n "${velka_failure:-}" ]; then
        echo "$(basename "$0" .sh): FAILED: $velka_failure" >&2
        exit 1
    fi
    exit 0
}

# Keeps the first reason given.
velka_fail() {
    [ -n "${velka_failure:-}" ] || velka_failure=$*
}
