# shellcheck shell=bash
# Sourced by run-main.sh and run-velkagui.sh: builds the tree, makes the job's
# folder build/<job> with a copy of build/bin, starts a private message bus
# and points the programs' state (registry, runtime folder, snapshots, trace)
# into the folder. Afterwards: $root, $run, and $pids, whose processes end
# with the script (as does every other process it started in the background,
# the bus last). A job notes what failed with velka_fail and ends with
# velka_finish: status 1 and the reason as the last line. Ctrl-C or SIGTERM
# ends the job at once, with status 130 or 143 and that reason.
#
# One run of a job at a time: build/<job>.lock holds the running one's process
# id, and a second run refuses while that process lives.
# VELKA_NO_BUILD=1 runs what build/bin holds: nothing installed or built.
#
#   velka_run_setup run-main
velka_run_setup() {
    root=$PWD
    job=$1
    pids=()
    bus_pid=
    velka_failure=
    velka_said=
    velka_lock=
    velka_cleaned=
    declare -gA velka_tool_late=()
    # A command that fails under set -e names itself in the last line.
    set -E
    trap 'velka_last_error="$BASH_COMMAND failed with status $?"' ERR
    trap velka_on_exit EXIT
    trap 'velka_interrupted INT 130' INT
    trap 'velka_interrupted TERM 143' TERM
    velka_take_lock "$root/build/$job.lock"

    if [ "${VELKA_NO_BUILD:-0}" != 1 ]; then
        tools/setup-deps.sh
        # The same cache as run-tests.sh: after the tests a fresh start builds in seconds.
        # shellcheck source=tools/compiler-cache.sh
        . tools/compiler-cache.sh
        cmake --preset release >/dev/null
        # What the job runs only: tests, benchmarks and fuzzers are run-tests.sh's.
        cmake --build --preset release --target velka_main_job
    fi

    run=$root/build/$job
    rm -rf "$run"
    mkdir -p "$run/snapshots" "$run/registry" "$run/runtime"
    chmod 700 "$run/runtime"
    # The programs keep files beside themselves: run a copy of build/bin.
    cp -r "$root/build/bin/." "$run/bin"

    # The bus as a child of the script: it is reaped when it ends.
    dbus-daemon --session --nofork --print-address=3 --address="unix:path=$run/bus" 3>"$run/bus.address" 2>"$run/bus.log" &
    bus_pid=$!
    echo "$bus_pid" >"$run/bus.pid"
    for _ in $(seq 50); do [ -s "$run/bus.address" ] && break; sleep 0.1; done
    if [ ! -s "$run/bus.address" ]; then
        velka_fail "dbus-daemon gave no bus address within 5 s (log: $run/bus.log)"
        velka_finish
    fi
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$run/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    export VELKA_REGISTRY=$run/registry XDG_RUNTIME_DIR=$run/runtime VELKA_SNAPSHOT=$run/snapshots
    export VELKA_DISPLAY=${VELKA_DISPLAY:-headless} VELKA_TRACE=${VELKA_TRACE:-$run/trace.log}
}

# Takes the job's lock $1, or ends the script naming the run that holds it.
# A lock whose process has gone (or is no run of this job) is taken over.
velka_take_lock() {
    local other
    mkdir -p "$(dirname "$1")"
    # shellcheck disable=SC2094 # the lock is only read and written under flock
    other=$(
        exec 9>>"$1"
        flock 9
        other=$(cat "$1")
        if [ -n "$other" ] && [ "$other" != $$ ] && velka_alive "$other" \
            && tr '\0' ' ' <"/proc/$other/cmdline" 2>/dev/null | grep -qF "$job"; then
            echo "$other"
        else
            echo $$ >"$1"
        fi
    )
    if [ -n "$other" ]; then
        velka_fail "$job is already running as process $other (lock $1)"
        velka_finish
    fi
    velka_lock=$1
}

# True while process $1 runs (not ended, nor ended and waiting to be reaped).
velka_alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    case ${stat:0:1} in Z | X | "") return 1 ;; esac
}

# Ends processes $@: SIGTERM (a stopped one is continued to take it), then
# SIGKILL for what is left after 3 s.
velka_end() {
    local pid left=()
    for pid; do
        kill -TERM "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
    done
    for _ in $(seq 30); do
        left=()
        for pid; do velka_alive "$pid" && left+=("$pid"); done
        [ ${#left[@]} = 0 ] && break
        sleep 0.1
    done
    for pid in "${left[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid; do wait "$pid" 2>/dev/null || true; done
}

# Ends everything the job started: the programs and tools first, the bus
# they use last (none of them then sees it go).
velka_run_cleanup() {
    # Once: the ids of ended jobs may be another process's by then.
    [ -z "${velka_cleaned:-}" ] || return 0
    velka_cleaned=1
    local started=() pid
    for pid in $(jobs -p); do
        [ "$pid" = "${bus_pid:-}" ] || started+=("$pid")
    done
    velka_end "${pids[@]}" "${started[@]}"
    pids=()
    if [ -n "${bus_pid:-}" ]; then
        velka_end "$bus_pid"
        bus_pid=
    fi
    if [ -n "${velka_lock:-}" ] && [ "$(cat "$velka_lock" 2>/dev/null)" = $$ ]; then
        rm -f "$velka_lock"
    fi
    velka_lock=
}

velka_on_exit() {
    local status=$?
    trap '' INT TERM
    velka_run_cleanup
    if [ "$status" != 0 ] && [ -z "${velka_said:-}" ]; then
        echo "$(basename "$0" .sh): FAILED: ${velka_failure:-${velka_last_error:-status $status}}" >&2
    fi
}

# SIGINT or SIGTERM ($1) to the script: the job ends at once with status $2.
velka_interrupted() {
    velka_failure="interrupted by SIG$1"
    velka_finish "$2"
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

# Starts the program $1 of $run/bin on "COM4:"; $program is its process id.
velka_start_program() {
    (cd "$run/bin" && VELKA_COM4=$run/com4 exec "./$1") &
    program=$!
    program_name=$1
    pids+=("$program")
}

# Waits up to 5 s for the simulator's link $1 to appear.
velka_wait_link() {
    for _ in $(seq 50); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# Ends the job when the program has ended by itself.
velka_check_program() {
    if [ -n "${program:-}" ] && ! velka_alive "$program"; then
        local status=0
        wait "$program" || status=$?
        velka_fail "$program_name ended by itself with status $status"
        velka_finish
    fi
}

# Ends the job when the program or the simulator has ended: the first sign
# that the job cannot go on.
velka_check_job() {
    velka_check_program
    if [ -n "${sim:-}" ] && ! velka_alive "$sim"; then
        velka_check_simulator "$sim"
        velka_finish
    fi
}

# Runs a control tool ($2...) for the reason $1, bounded by 15 s (and the
# hold, for a touch with --hold MS); its output passes through. When it fails
# the job ends: with the program's or the simulator's end, else the tool's
# last line, as the reason.
velka_tool() {
    local what=$1
    shift
    velka_tool_start "$@"
    velka_tool_wait "$tool_pid" "$what"
}

# Starts a control tool ($@) in the background, bounded as velka_tool does;
# $tool_pid is its process id for velka_tool_wait.
velka_tool_start() {
    local bound=15 arg hold=
    for arg; do
        [ "$hold" = next ] && hold=$arg && break
        [ "$arg" = --hold ] && hold=next
    done
    [ -n "$hold" ] && [ "$hold" != next ] && bound=$((bound + hold / 1000))
    # $BASHPID is expanded in the started process: $! below.
    timeout -k 2 "$bound" "$@" 2>"$run/tool.$BASHPID.err" &
    tool_pid=$!
    velka_tool_late[$tool_pid]="$(basename "$1") gave no answer within $bound s"
}

# Waits for the tool started as process $1 (a signal to the script ends the
# wait at once); when it failed, the job ends with the reason $2 and why.
velka_tool_wait() {
    local status=0 err=$run/tool.$1.err
    wait "$1" || status=$?
    if [ "$status" != 0 ]; then
        # A program that ends closes its socket before it is seen to end.
        for _ in $(seq 10); do
            velka_check_job
            sleep 0.1
        done
        if [ "$status" = 124 ] || [ "$status" = 137 ]; then
            velka_fail "$2: ${velka_tool_late[$1]}"
        else
            velka_fail "$2: $(tail -n 1 "$err" 2>/dev/null || true)"
        fi
        velka_finish
    fi
    rm -f "$err"
}

# True when the program (pid $1) was asked for a window but runs headless:
# it says so in its trace before it opens its control socket.
velka_runs_headless() {
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/velka/display-$1.sock" ] && break
        velka_check_job
        sleep 0.1
    done
    grep -q "^DISPLAY : .*running headless" "$VELKA_TRACE" 2>/dev/null
}

# Asks the program with process id $1 to close (WM_CLOSE to "VELKA"), waits
# up to $2 tenths of a second, then ends it. A failure when it had ended
# already, had to be ended or ended with a non-zero status.
velka_close_program() {
    local forced=0 status=0
    velka_check_program
    timeout -k 2 15 "$run/bin/velka-msg" send VELKA WM_CLOSE 0 0 >/dev/null 2>&1 || kill -TERM "$1" 2>/dev/null || true
    for _ in $(seq "$2"); do velka_alive "$1" || break; sleep 0.1; done
    if velka_alive "$1"; then
        # Last resort: a second signal ends it at once.
        echo "$(basename "$0"): pid $1 still running; ending it"
        forced=1
        kill -TERM "$1" 2>/dev/null || true
        kill -CONT "$1" 2>/dev/null || true
        sleep 0.2
        velka_end "$1"
    fi
    wait "$1" 2>/dev/null || status=$?
    if [ "$forced" = 1 ]; then
        velka_fail "pid $1 did not close within $(($2 / 10)) s"
    elif [ "$status" != 0 ]; then
        velka_fail "pid $1 ended with status $status (trace: $VELKA_TRACE)"
    fi
}

# A failure unless the simulator (pid $1) is still serving: when it ended,
# its status and its log's last line say why.
velka_check_simulator() {
    velka_alive "$1" && return 0
    local status=0
    wait "$1" || status=$?
    velka_fail "velka-sim ended early with status $status: $(tail -n 1 "$run/velka-sim.log" 2>/dev/null)"
}

# Ends the script: the job's processes first, then the first failure's
# reason as the last line and status ${1:-1}; else status 0.
velka_finish() {
    trap '' INT TERM
    velka_run_cleanup
    if [ -n "${velka_failure:-}" ]; then
        velka_said=1
        echo "$(basename "$0" .sh): FAILED: $velka_failure" >&2
        exit "${1:-1}"
    fi
    exit 0
}

# Keeps the first reason given.
velka_fail() {
    [ -n "${velka_failure:-}" ] || velka_failure=$*
}
