# shellcheck shell=bash
# Sourced by run-main.sh and run-velkagui.sh (docs/scripts.md): builds what
# the job runs, makes its folder build/<job> with a copy of build/bin, starts
# a private message bus and points the programs' state (registry, runtime
# folder, snapshots, trace) into the folder; the sockets live in a short
# folder of the job's own in $TMPDIR. Afterwards: $root, $run, and $pids,
# whose processes end with the script, as does everything else it started
# (tools/run-ending.sh). VELKA_NO_BUILD=1 runs what build/bin holds.
#
#   velka_usage USAGE "$@"               the job's arguments: none but --help
#   velka_run_setup run-main Tavrin      the job, and the program it runs

# shellcheck source=tools/run-ending.sh
. "${BASH_SOURCE[0]%/*}/run-ending.sh"
# shellcheck source=tools/build-lock.sh
. "${BASH_SOURCE[0]%/*}/build-lock.sh"

# Answers the job's arguments $2... before anything starts: --help prints
# the usage $1, anything else is refused with it (status 2).
velka_usage() {
    [ $# -gt 1 ] || return 0
    case $2 in
        -h | --help) echo "usage: $1" && exit 0 ;;
        *) printf '%s\n' "$velka_name: unknown argument: $2" "usage: $1" >&2 ;;
    esac
    exit 2
}

velka_run_setup() {
    local CDPATH='' from=$PWD
    cd "${BASH_SOURCE[0]%/*}/.." || exit
    root=$PWD
    # A relative $TMPDIR names a folder from where the job was started; read
    # through cd where it is there, so that no `..` lengthens the sockets' paths.
    if [[ ${TMPDIR:-/} != /* ]]; then
        TMPDIR=$from/$TMPDIR
        if cd -- "$TMPDIR" 2>/dev/null; then TMPDIR=$PWD; fi
        cd "$root" || exit
        export TMPDIR
    fi
    job=$1
    pids=()
    bus_pid='' program='' sim='' velka_failure='' velka_late='' velka_asked='' velka_said='' velka_lock='' velka_cleaned='' velka_held=''
    velka_sockets=''
    declare -gA velka_tool_late=()
    velka_take_endings
    velka_make_sockets
    velka_take_lock "$root/build/$job.lock"

    if [ "${VELKA_NO_BUILD:-0}" != 1 ]; then
        # Two jobs, or a job and the test command, started at once on a fresh
        # clone would build the same folder.
        build_lock_take "$velka_name"
        # In the foreground: sudo may ask for a password.
        tools/setup-deps.sh {build_lock_fd}>&-
        # The same cache as run-tests.sh: after the tests a fresh start builds in seconds.
        # shellcheck source=tools/compiler-cache.sh
        . tools/compiler-cache.sh
        velka_build
    fi
    local needed
    for needed in "$2" velka-sim velka-display velka-msg; do
        if [ ! -x "$root/build/bin/$needed" ]; then
            [ "${VELKA_NO_BUILD:-0}" = 1 ] || velka_fail_now "the build made no build/bin/$needed"
            velka_fail_now "no build/bin/$needed: build first (cmake --preset release &&" \
                "cmake --build --preset release), or run without VELKA_NO_BUILD=1"
        fi
    done

    run=$root/build/$job
    rm -rf "$run"
    mkdir -p "$run/snapshots" "$run/registry"
    # The programs keep files beside themselves: run a copy of build/bin.
    cp -r "$root/build/bin/." "$run/bin"
    ln -s "$velka_sockets/runtime" "$run/runtime"

    # The bus as a child of the script: it is reaped when it ends.
    local address
    velka_dbus_escape "$velka_sockets/bus" address
    apart -d bus_pid dbus-daemon --session --nofork --print-address=3 --address="unix:path=$address" \
        3>"$run/bus.address" 2>"$run/bus.log"
    echo "$bus_pid" >"$run/bus.pid"
    velka_wait 60 "dbus-daemon gave no bus address within {s} s (log: $run/bus.log)" test -s "$run/bus.address"
    read -r DBUS_SESSION_BUS_ADDRESS <"$run/bus.address"
    export DBUS_SESSION_BUS_ADDRESS
    export VELKA_REGISTRY=$run/registry XDG_RUNTIME_DIR=$velka_sockets/runtime VELKA_SNAPSHOT=$run/snapshots
    export VELKA_DISPLAY=${VELKA_DISPLAY:-headless} VELKA_TRACE=${VELKA_TRACE:-$run/trace.log}
}

# Builds what the job runs only (tests, benchmarks and fuzzers are
# run-tests.sh's), apart: a signal ends it at once, and the script's end
# (killed unseen too) ends it; the build lock is let go once it has ended.
# Ninja writes to a terminal itself; else (a pipe, whose reader may go away:
# ninja would die of SIGPIPE without ending its steps) to files the script
# writes, its output as it comes.
velka_build() {
    local builder status=0 out=$velka_sockets/build.out err=$velka_sockets/build.err
    # A fresh clone's configure says nothing for a while.
    [ -e build/build.ninja ] || velka_say "$velka_name: configuring the build in build/ (the first time takes a while)"
    if [ -t 1 ] && [ -t 2 ]; then
        build_tree_apart builder release velka_main_job
        wait "$builder" || status=$?
    else
        build_tree_apart builder release velka_main_job >"$out" 2>"$err"
        velka_follow "$builder" "$out"
        wait "$builder" || status=$?
        velka_print "$err" >&2
    fi
    # Before the bus and the programs, which would hold it as long as they run.
    build_lock_release
    [ "$status" = 0 ] || velka_fail_now "the build of velka_main_job failed with status $status"
}

# Writes the lines file $2 gets while process $1 runs, and the rest once it
# has ended: by the script, so that a reader gone away is its SIGPIPE.
velka_follow() {
    local fd line part='' ended=''
    exec {fd}<"$2"
    while [ -z "$ended" ]; do
        velka_alive "$1" || ended=1
        while IFS= read -r -u "$fd" line; do
            printf '%s\n' "$part$line"
            part=''
        done 2>/dev/null
        part+=$line
        [ -n "$ended" ] || sleep 0.1
    done
    [ -z "$part" ] || printf '%s\n' "$part" 2>/dev/null
    exec {fd}<&-
}

# Sets the variable named $2 to $1 as a D-Bus address value holds it: each
# byte but [-0-9A-Za-z_/.*] as %XX (a blank or a comma in $TMPDIR).
velka_dbus_escape() {
    local LC_ALL=C i c escaped=
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        [[ $c == [-0-9A-Za-z_/.*] ]] || printf -v c %%%02X "'$c"
        escaped+=$c
    done
    printf -v "$2" %s "$escaped"
}

# Makes $velka_sockets, the job's short folder for sockets and the job's
# scratch files, with the runtime folder in it; a folder too long for the
# longest socket path in it ends the job, naming it.
velka_make_sockets() {
    # Bytes, not characters, in ${#...}.
    local LC_ALL=C tmp=${TMPDIR:-/tmp} folder tries longest
    # As mktemp -d makes one (six characters), its name through no command
    # substitution: mkdir fails on anything already there. A signal between
    # the mkdir and the name is taken once the clean-up knows the folder.
    velka_hold_endings
    for ((tries = 0; tries < 100; tries++)); do
        printf -v folder '%s/velka-%s.%06x' "${tmp%/}" "$job" $(((RANDOM * 32768 | RANDOM) & 0xffffff))
        if { mkdir -m 700 "$folder"; } 2>/dev/null; then
            velka_sockets=$folder
            break
        fi
        if [ ! -d "$tmp" ] || [ ! -w "$tmp" ]; then break; fi
    done
    velka_endings_back
    [ -n "$velka_sockets" ] || velka_fail_now "cannot make a socket folder in $tmp"
    # Its holder: a job killed unseen (SIGKILL) leaves the folder, which a
    # later start removes once this process is gone.
    proc_read $$
    printf '%s\n' "$$ $proc_since" >"$velka_sockets/holder"
    velka_sweep_sockets "$tmp"
    # A display socket of a 7-digit process id; the bus's is shorter.
    longest=$velka_sockets/runtime/velka/display-4194304.sock
    ((${#longest} <= 107)) \
        || velka_fail_now "socket folder $velka_sockets too long: $longest passes a socket path's 107 bytes (set TMPDIR to a shorter folder)"
    mkdir -m 700 "$velka_sockets/runtime"
}

# Removes the socket folders in $1 that a run of this job killed unseen
# left: this user's, named as velka_make_sockets names them, whose holder
# (its process id and start time) no longer runs. A folder without a holder
# is one being made, or an older run's: it stays.
velka_sweep_sockets() {
    local folder holder pid since
    for folder in "$1"/velka-"$job".[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]; do
        if [ "$folder" = "$velka_sockets" ] || [ ! -d "$folder" ] || [ -L "$folder" ] || [ ! -O "$folder" ]; then
            continue
        fi
        { read -r holder <"$folder/holder"; } 2>/dev/null || continue
        pid=${holder% *} since=${holder#* }
        [[ $pid =~ ^[0-9]+$ ]] || continue
        if proc_read "$pid" && [[ $proc_state != [ZX] && $proc_since == "$since" ]]; then continue; fi
        rm -rf -- "$folder"
    done
}

# Takes the job's lock $1, or ends the script naming the run that holds it.
# A lock whose process has gone (or is no run of this job) is taken over.
velka_take_lock() {
    local other='' error fd
    mkdir -p "${1%/*}" 2>/dev/null || true
    # A folder the user cannot write: say so, not the lock's source.
    if ! { : >>"$1"; } 2>"$velka_sockets/lock.error"; then
        velka_last_line "$velka_sockets/lock.error" error
        velka_fail_now "cannot write ${1#"$root"/}: ${error##*: }"
    fi
    exec {fd}>>"$1"
    flock "$fd"
    { read -r other <"$1"; } 2>/dev/null || true
    if [ -n "$other" ] && [ "$other" != $$ ] && velka_alive "$other" \
        && grep -qsaF "$job" "/proc/$other/cmdline"; then
        exec {fd}>&-
        velka_fail_now "$job is already running as process $other (lock $1)"
    fi
    echo $$ >"$1"
    exec {fd}>&-
    velka_lock=$1
}

# Sets the variable named $2 to file $1's last line; empty when there is none.
velka_last_line() {
    local lines=('')
    mapfile -t -O 1 lines 2>/dev/null <"$1" || true
    printf -v "$2" %s "${lines[-1]}"
}

# Waits up to $1 seconds by the clock for command $3... to succeed, ending
# the job at the first sign that it cannot go on (velka_check_job), or with
# the reason $2 once the time is up, its first "{s}" the seconds it waited.
# What must come is given a loaded machine's time: it costs nothing when it
# comes. With `--say LINE` before the command, LINE is said once it has
# waited 10 s.
velka_wait() {
    local seconds=$1 reason=$2 note='' start now
    shift 2
    [ "$1" != --say ] || { note=$2 && shift 2; }
    velka_now start
    for (( ; ; )); do
        "$@" && return 0
        velka_check_job
        velka_now now
        if [ -n "$note" ] && ((now - start >= 10000000)); then velka_say "$note" && note=''; fi
        ((now - start < seconds * 1000000)) || break
        sleep 0.1
    done
    velka_fail_now "${reason/\{s\}/$(((now - start + 500000) / 1000000))}"
}

# Starts velka-sim on the link $run/com4 with the options given (its log in
# $run/velka-sim.log) and waits for the link; $sim is its process id.
velka_start_simulator() {
    apart -d sim "$run/bin/velka-sim" --link "$run/com4" "$@" --linger 600000 >"$run/velka-sim.log" 2>&1
    pids+=("$sim")
    velka_wait 60 "velka-sim made no link $run/com4 within {s} s (log: $run/velka-sim.log)" test -e "$run/com4"
}

# Starts the program $1 of $run/bin on "COM4:"; $program is its process id.
velka_start_program() {
    apart -d program env -C "$run/bin" "VELKA_COM4=$run/com4" "./$1"
    program_name=$1
    pids+=("$program")
    # On busy cores its start-up may take longer than the first snapshot's
    # second, and it opens the socket after its window, whose open on a
    # display far away may take up to 120 s (kOpenLimit in SdlOutput.cpp).
    local say=()
    [ "$VELKA_DISPLAY" != sdl ] || say=(--say "$velka_name: waiting for $program_name to open its window on \
${DISPLAY:-no display} (a slow display is waited for up to 120 s, a silent one up to 45 s)")
    velka_wait 180 "$program_name opened no control socket within {s} s" "${say[@]}" \
        test -S "$XDG_RUNTIME_DIR/velka/display-$program.sock"
}

# Ends the job when the program has ended by itself.
velka_check_program() {
    if [ -n "${program:-}" ] && ! velka_alive "$program"; then
        local status=0
        wait "$program" || status=$?
        velka_fail_now "$program_name ended by itself with status $status"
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

# A failure unless the simulator (pid $1) is still serving: when it ended,
# its status and its log's last line say why.
velka_check_simulator() {
    velka_alive "$1" && return 0
    local status=0 last
    wait "$1" || status=$?
    velka_last_line "$run/velka-sim.log" last
    velka_fail "velka-sim ended early with status $status: $last"
}

# Runs a control tool ($2...) for the reason $1, bounded by 15 s (and the
# hold, for a touch with --hold MS); its output is written once it has
# ended, by the script: `timeout` runs the tool in a process group of its
# own, which a `stty tostop` terminal would stop at its first line. When it
# fails the job ends: with the program's or the simulator's end, else the
# tool's last line, as the reason.
velka_tool() {
    velka_tool_start "${@:2}"
    velka_tool_wait "$tool_pid" "$1"
}

# Starts a control tool ($@) in the background, bounded as velka_tool does;
# $tool_pid is its process id for velka_tool_wait.
velka_tool_start() {
    local bound=15 hold=" $* "
    [[ $hold != *" --hold "* ]] || hold=${hold#* --hold } bound=$((15 + ${hold%% *} / 1000))
    # $BASHPID is expanded in the started process: $! below.
    timeout -k 2 "$bound" "$@" >"$run/tool.$BASHPID.out" 2>"$run/tool.$BASHPID.err" {velka_stdout}>&- {velka_stderr}>&- &
    tool_pid=$!
    velka_tool_late[$tool_pid]="${1##*/} gave no answer within $bound s"
}

# Waits for the tool started as process $1 (a signal to the script ends the
# wait at once) and writes its output; when it failed, the job ends with the
# reason $2 and why.
velka_tool_wait() {
    local status=0 err=$run/tool.$1.err last
    wait "$1" || status=$?
    # With $3 = 1 an answer not in time is the caller's to ask again: one the
    # program missed (3), or a tool that busy cores kept past its bound (124,
    # or 137 when it got no turn to take the SIGTERM either).
    case $status:${3:-} in 3:1 | 124:1 | 137:1) rm -f "$err" "$run/tool.$1.out" && return 3 ;; esac
    if [ "$status" != 0 ]; then
        case $status in 124 | 137) last=${velka_tool_late[$1]} ;; *) velka_last_line "$err" last ;; esac
        # A program that ends closes its socket before it is seen to end.
        velka_wait 2 "$2: $last" false
    fi
    velka_print "$run/tool.$1.out"
    rm -f "$err" "$run/tool.$1.out"
}

# The program's snapshot $run/snapshots/$1.png, for the reason $2 (default
# "no snapshot $1"). On busy cores the program may miss velka-display's 5 s,
# or velka-display its bound: it is asked again, three times in all (a touch
# is never repeated).
velka_snapshot() {
    local reason=${2:-no snapshot $1}
    velka_ask_display "$reason" "$reason yet: $program_name did not answer in time; asking again" \
        snapshot "$run/snapshots/$1.png" >/dev/null
}

# Asks the program through velka-display ($3...) for the reason $1, three
# times in all: one not answered in time is asked again, saying $2 first.
# Its answer on the output.
velka_ask_display() {
    local try
    for try in 1 2 3; do
        velka_check_job
        velka_tool_start "$run/bin/velka-display" --pid "$program" "${@:3}"
        velka_tool_wait "$tool_pid" "$1" "$((try < 3))" && return
        velka_say "$velka_name: $2"
    done
}

# True when the program (pid $1) shows a window: the job has waited until
# it was closed, a failure unless it ended with status 0. A program asked for
# one where there is no display, or one lost or silent while the window is
# made (or before it has shown the program's), runs headless, and so does the
# job: the program says which in the last line of its `list` answer ("ok sdl"
# or "ok headless"), asked again while it says "ok opening", or did not
# answer in time, up to 90 s by the clock: a display silent in the window's
# first frames is given up after up to 45 s of silence.
velka_window() {
    local shown='' start now said=''
    if [ "$VELKA_DISPLAY" = sdl ]; then
        velka_now start
        until velka_window_decided shown; do
            velka_now now
            ((now - start < 90000000)) || velka_fail_now "$program_name's window did not come up within 90 s"
            if [ -z "$said" ] && [ "$shown" = "ok opening" ] && ((now - start >= 10000000)); then
                said=1
                velka_say "$velka_name: waiting for $program_name's window to show on ${DISPLAY:-no display} (a \
silent display is given up within 45 s)"
            fi
            sleep 0.1
        done
    fi
    if [ "$VELKA_DISPLAY" = sdl ] && [ "$shown" != "ok sdl" ] && [ "$shown" != ended ]; then
        velka_say "$velka_name: no display here: headless instead"
        VELKA_DISPLAY=headless
    fi
    [ "$VELKA_DISPLAY" = sdl ] || return 1
    if [ "$shown" = ended ]; then
        velka_say "$velka_name: $program_name's window was closed as it came up"
    else
        velka_say "$velka_name: $program_name's window is up; the job ends when it is closed"
    fi
    local status=0
    wait "$1" || status=$?
    program='' # reaped: its id may be another's by now
    [ "$status" = 0 ] || velka_fail "$program_name ended with status $status (trace: $VELKA_TRACE)"
}

# True once the program has decided between a window and none: the last line
# of its `list` answer, or "ended" when it has ended (a window closed, or its
# display lost, as it came up: its status tells), in the variable named $1.
# Not velka_ask_display: a program's end is no failure here.
velka_window_decided() {
    local answer=''
    if velka_alive "$program"; then
        velka_tool_start "$run/bin/velka-display" --pid "$program" list
        if wait "$tool_pid"; then velka_last_line "$run/tool.$tool_pid.out" answer; fi
        rm -f "$run/tool.$tool_pid.out" "$run/tool.$tool_pid.err"
    fi
    velka_alive "$program" || answer=ended
    printf -v "$1" %s "$answer"
    [ -n "$answer" ] && [ "$answer" != "ok opening" ]
}

# The job's end: a failure when the simulator has ended; then asks the
# program with process id $1 to close (WM_CLOSE to "VELKA"), waits up to $2
# tenths of a second, then ends it. A failure when it had ended already,
# had to be ended or ended with a non-zero status.
velka_close_program() {
    local forced=0 status=0
    velka_check_program
    velka_check_simulator "$sim"
    local what=''
    timeout -k 2 15 "$run/bin/velka-msg" send VELKA WM_CLOSE 0 0 >/dev/null 2>&1 || kill -TERM "$1" 2>/dev/null || true
    ! velka_download_under_way || what=": a firmware download under way ends first"
    velka_await_end "$1" "$2" "$velka_name: waiting for $program_name (pid $1) to close$what (up to $(($2 / 10)) s)"
    if velka_alive "$1"; then
        # Last resort: a second signal ends it at once.
        velka_say "$velka_name: pid $1 still running; ending it"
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
