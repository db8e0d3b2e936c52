# shellcheck shell=bash
# Sourced by run-main.sh and run-velkagui.sh: builds the tree, makes the job's
# folder build/<job> with a copy of build/bin, starts a private message bus
# and points the programs' state (registry, runtime folder, snapshots, trace)
# into the folder. The sockets (the bus's, and the runtime folder with the
# programs' display sockets, linked as build/<job>/runtime) live in a short
# folder of the job's own in $TMPDIR: a socket path holds 107 bytes, whatever
# the checkout's path. Afterwards: $root, $run, and $pids, whose processes
# end with the script (as does every other process it started in the
# background, the bus last). A job notes what failed with velka_fail and ends
# with velka_finish: status 1 and the reason as the last line. Ctrl-C,
# SIGTERM, SIGHUP (a closed terminal) or SIGQUIT ends the job with status
# 128+N and that reason: the program first, with the time its own stop takes
# (a firmware download under way ends first), a second one ends it at once.
#
# The processes run apart, each in a process group of its own: a signal to
# the terminal's process group reaches the script alone, which gives each
# process one.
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
    velka_sockets=
    declare -gA velka_tool_late=()
    # A command that fails under set -e names itself in the last line.
    set -E
    trap 'velka_last_error="$BASH_COMMAND failed with status $?"' ERR
    trap velka_on_exit EXIT
    trap 'velka_interrupted INT 130' INT
    trap 'velka_interrupted TERM 143' TERM
    trap 'velka_interrupted HUP 129' HUP
    trap 'velka_interrupted QUIT 131' QUIT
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
    mkdir -p "$run/snapshots" "$run/registry"
    # The programs keep files beside themselves: run a copy of build/bin.
    cp -r "$root/build/bin/." "$run/bin"
    velka_make_sockets

    # The bus as a child of the script: it is reaped when it ends.
    "${velka_apart[@]}" dbus-daemon --session --nofork --print-address=3 --address="unix:path=$velka_sockets/bus" \
        3>"$run/bus.address" 2>"$run/bus.log" &
    bus_pid=$!
    echo "$bus_pid" >"$run/bus.pid"
    for _ in $(seq 50); do [ -s "$run/bus.address" ] && break; sleep 0.1; done
    if [ ! -s "$run/bus.address" ]; then
        velka_fail "dbus-daemon gave no bus address within 5 s (log: $run/bus.log)"
        velka_finish
    fi
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$run/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    export VELKA_REGISTRY=$run/registry XDG_RUNTIME_DIR=$velka_sockets/runtime VELKA_SNAPSHOT=$run/snapshots
    export VELKA_DISPLAY=${VELKA_DISPLAY:-headless} VELKA_TRACE=${VELKA_TRACE:-$run/trace.log}
}

# Runs a command apart, and sends it SIGTERM should the script that started
# it end unseen (SIGKILL). Apart is a process group of its own (perl-base is
# on every Debian), not a session: the kernel schedules each session as a
# group, and on busy cores one that woke on the other core waited seconds.
# Its writes to the terminal never stop it, as they never did a session's.
velka_apart=(setpriv --pdeathsig TERM
    perl -e '$SIG{TTOU} = $SIG{TTIN} = "IGNORE"; setpgrp(0, 0); exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!\n"')

# Makes $velka_sockets, the job's short folder for sockets, with the runtime
# folder in it (linked as $run/runtime); a folder still too long for the
# longest socket path in it ends the job, naming it.
velka_make_sockets() {
    local longest
    if ! velka_sockets=$(mktemp -d "${TMPDIR:-/tmp}/velka-$job.XXXXXX"); then
        velka_fail "cannot make a socket folder in ${TMPDIR:-/tmp}"
        velka_finish
    fi
    # A display socket of a 7-digit process id; the bus's is shorter.
    longest=$velka_sockets/runtime/velka/display-4194304.sock
    if [ "$(printf %s "$longest" | wc -c)" -gt 107 ]; then
        velka_fail "socket folder $velka_sockets too long: $longest passes a socket path's 107 bytes (set TMPDIR to a shorter folder)"
        velka_finish
    fi
    mkdir -m 700 "$velka_sockets/runtime"
    ln -s "$velka_sockets/runtime" "$run/runtime"
}

# Takes the job's lock $1, or ends the script naming the run that holds it.
# A lock whose process has gone (or is no run of this job) is taken over.
velka_take_lock() {
    local other error
    mkdir -p "$(dirname "$1")" 2>/dev/null || true
    # A folder the user cannot write: say so, not the lock's source.
    if ! error=$({ : >>"$1"; } 2>&1); then
        velka_fail "cannot write ${1#"$root"/}: ${error##*: }"
        velka_finish
    fi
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

# Process $1's state letter (R, S, Z...); empty once it is gone.
velka_state() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    echo "${stat:0:1}"
}

# True while process $1 runs (not ended, nor ended and waiting to be reaped).
velka_alive() {
    case $(velka_state "$1") in Z | X | "") return 1 ;; esac
}

# True once none of the processes $2... runs, waiting up to $1 tenths of a
# second.
velka_await() {
    local tenths=$1 pid running n
    shift
    for n in $(seq 0 "$tenths"); do
        running=
        for pid; do
            if velka_alive "$pid"; then running=$pid && break; fi
        done
        [ -n "$running" ] || return 0
        [ "$n" = "$tenths" ] || sleep 0.1
    done
    return 1
}

# Reaps those of processes $@ seen ended: a wait for a child bash has reaped
# unseen, or for one still running, may never return.
velka_reap() {
    local pid
    for pid; do
        [ "$(velka_state "$pid")" != Z ] || wait "$pid" 2>/dev/null || true
    done
}

# Ends processes $@, each with one SIGTERM (a stopped one is continued to
# take it), then SIGKILL for what is left after 3 s.
velka_end() {
    local pid
    for pid; do
        kill -TERM "$pid" 2>/dev/null || true
        kill -CONT "$pid" 2>/dev/null || true
    done
    if ! velka_await 30 "$@"; then
        for pid; do
            if velka_alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
        done
        velka_await 30 "$@" || true
    fi
    velka_reap "$@"
}

# A line on the script's output that never ends the clean-up (a closed
# terminal fails every write).
velka_say() {
    { echo "$*"; } 2>/dev/null || true
}

# Ends the program (process $1) with one SIGTERM and gives it the time its
# own stop takes, up to 60 s: a firmware download under way ends first, on
# its own time-outs. A second signal to the script ends it at once.
velka_stop_program() {
    local hurry='' n
    if ! velka_alive "$1"; then
        velka_reap "$1"
        return 0
    fi
    trap 'hurry=1' INT TERM HUP QUIT
    kill -TERM "$1" 2>/dev/null || true
    kill -CONT "$1" 2>/dev/null || true
    for n in $(seq 600); do
        if ! velka_alive "$1" || [ -n "$hurry" ]; then break; fi
        [ "$n" != 10 ] || velka_say "$(basename "$0" .sh): waiting for $program_name (pid $1) to end:" \
            "a firmware download under way ends first; a second Ctrl-C or SIGTERM ends it at once"
        sleep 0.1
    done
    trap '' INT TERM HUP QUIT
    # Its second SIGTERM ends it at once.
    if velka_alive "$1"; then
        velka_end "$1"
    else
        velka_reap "$1"
    fi
}

# Ends everything the job started: the program first, then the tools and
# the simulator, the bus they use last (none of them then sees it go).
velka_run_cleanup() {
    # Once: the ids of ended jobs may be another process's by then.
    [ -z "${velka_cleaned:-}" ] || return 0
    velka_cleaned=1
    # Nothing stops the clean-up half way, not a failed write.
    set +e
    trap - ERR
    trap '' INT TERM HUP QUIT
    local started=() pid
    [ -z "${program:-}" ] || velka_stop_program "$program"
    # Each process once: many are in $pids and among the jobs both.
    for pid in "${pids[@]}" $(jobs -p); do
        case " ${program:-} ${bus_pid:-} ${started[*]} " in *" $pid "*) continue ;; esac
        started+=("$pid")
    done
    velka_end "${started[@]}"
    pids=()
    if [ -n "${bus_pid:-}" ]; then
        velka_end "$bus_pid"
        bus_pid=
    fi
    [ -z "${velka_sockets:-}" ] || rm -rf "$velka_sockets"
    velka_sockets=
    if [ -n "${velka_lock:-}" ] && [ "$(cat "$velka_lock" 2>/dev/null)" = $$ ]; then
        rm -f "$velka_lock"
    fi
    velka_lock=
}

velka_on_exit() {
    local status=$?
    velka_run_cleanup
    if [ "$status" != 0 ] && [ -z "${velka_said:-}" ]; then
        velka_say "$(basename "$0" .sh): FAILED: ${velka_failure:-${velka_last_error:-status $status}}" >&2
    fi
}

# SIGINT, SIGTERM, SIGHUP or SIGQUIT ($1) to the script: the job ends with
# status $2.
velka_interrupted() {
    velka_failure="interrupted by SIG$1"
    velka_finish "$2"
}

# Starts velka-sim on the link $run/com4 with the options given (its log in
# $run/velka-sim.log) and waits for the link; $sim is its process id.
velka_start_simulator() {
    "${velka_apart[@]}" "$run/bin/velka-sim" --link "$run/com4" "$@" --linger 600000 >"$run/velka-sim.log" 2>&1 &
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
    (cd "$run/bin" && VELKA_COM4=$run/com4 exec "${velka_apart[@]}" "./$1") &
    program=$!
    program_name=$1
    pids+=("$program")
    velka_wait_display "$program"
}

# Waits for the program (pid $1) to open its control socket: on busy cores
# its start-up may take longer than the first snapshot's second.
velka_wait_display() {
    for _ in $(seq 300); do
        [ -S "$XDG_RUNTIME_DIR/velka/display-$1.sock" ] && return 0
        velka_check_job
        sleep 0.1
    done
    velka_fail "$program_name opened no control socket within 30 s"
    velka_finish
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
# its window's thread, "sdl-output", is there before the control socket
# opens, or never.
velka_runs_headless() {
    ! grep -qsx sdl-output "/proc/$1/task/"*/comm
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
    velka_run_cleanup
    if [ -n "${velka_failure:-}" ]; then
        velka_said=1
        velka_say "$(basename "$0" .sh): FAILED: $velka_failure" >&2
        exit "${1:-1}"
    fi
    exit 0
}

# Keeps the first reason given.
velka_fail() {
    [ -n "${velka_failure:-}" ] || velka_failure=$*
}
