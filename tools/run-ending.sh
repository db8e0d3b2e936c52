# shellcheck shell=bash
# Sourced by tools/run-setup.sh: how a job ends (docs/scripts.md). A job notes
# what failed with velka_fail and ends with velka_finish: everything it
# started ended, then status 1 and the first reason as the last line; on a
# signal, status 128+N and that reason.
#
# No command substitution, $(...) or backquotes, nor process substitution
# <(...) once the traps are set: bash 5.2 misreads a trap that lands while
# it reads one ("trap: line 2: unexpected EOF while looking for matching
# `)'"), and the job ended with status 1 or 2, at times half cleaned up.
# Files, `read`, `printf -v` and arithmetic instead.

# The job's name in what it says: run-main for run-main.sh.
velka_name=${0##*/}
velka_name=${velka_name%.sh}

# Keeps the first reason given.
velka_fail() {
    [ -n "${velka_failure:-}" ] || velka_failure=$*
}

# Ends the job now, with the first reason given (this one, if none was).
velka_fail_now() {
    velka_fail "$@"
    velka_finish
}

# Ends the script: the job's processes first, then the first failure's
# reason as the last line and status ${1:-1}; else status 0.
velka_finish() {
    local status=${1:-1}
    velka_run_cleanup
    # A signal during the clean-up of a job that had not failed: it ends so.
    if [ -z "${velka_failure:-}" ] && [ -n "${velka_late:-}" ]; then
        velka_failure="interrupted by SIG${velka_late%:*}"
        status=${velka_late#*:}
    fi
    if [ -n "${velka_failure:-}" ]; then
        velka_said=1
        velka_say_error "$velka_name: FAILED: $velka_failure"
        exit "$status"
    fi
    exit 0
}

# A line on the output the script was started with (a trap runs where the
# script stands, whose output may go elsewhere). A failed write ends nothing
# (a closed terminal fails every one), but for a reader gone away: SIGPIPE.
velka_say() {
    { echo "$*" >&"${velka_stdout:-1}"; } 2>/dev/null || true
}

# velka_say's to the script's error output.
velka_say_error() {
    { echo "$*" >&"${velka_stderr:-2}"; } 2>/dev/null || true
}

# Writes file $1's lines, and velka_say_snapshots the snapshots' names: by
# the script itself, so that a reader gone away is its SIGPIPE (bash's own
# complaint of the write goes).
velka_print() {
    local line
    while IFS= read -r line || [ -n "$line" ]; do printf '%s\n' "$line"; done <"$1" 2>/dev/null
}

velka_say_snapshots() {
    local names=("$run/snapshots"/*)
    [ -e "${names[0]}" ] || names=()
    printf '%s\n' "$velka_name: snapshots in $run/snapshots:" "${names[@]##*/}" 2>/dev/null
}

# From here on a signal ends the job, and a command that fails under set -e
# names itself in the last line. A write to a reader that went away
# (`./run-main.sh | head -3`) is SIGPIPE, which ends it so too.
velka_take_endings() {
    # Kept for what the job says; its processes in the background go without.
    exec {velka_stdout}>&1 {velka_stderr}>&2
    set -E
    trap 'velka_last_error="$BASH_COMMAND failed with status $?"' ERR
    trap velka_on_exit EXIT
    velka_endings_back
}

# Until velka_endings_back, a signal is noted, not taken: around a step a
# trap must not cut in two (a folder made, and not yet named for the
# clean-up).
velka_hold_endings() {
    local signal
    for signal in INT:130 TERM:143 HUP:129 QUIT:131 PIPE:141; do
        # shellcheck disable=SC2064 # the signal's own, now
        trap "velka_held=\${velka_held:-$signal}" "${signal%:*}"
    done
}

# A signal ends the job again; one noted meanwhile ends it now.
velka_endings_back() {
    trap 'velka_interrupted INT 130' INT
    trap 'velka_interrupted TERM 143' TERM
    trap 'velka_interrupted HUP 129' HUP
    trap 'velka_interrupted QUIT 131' QUIT
    trap 'velka_interrupted PIPE 141' PIPE
    [ -z "${velka_held:-}" ] || velka_interrupted "${velka_held%:*}" "${velka_held#*:}"
}

# SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE ($1) to the script: the job
# ends with status $2. Only a signal a person sends makes the next one a
# second (velka_asked): a reader gone away sends none.
velka_interrupted() {
    [ "$1" = PIPE ] || velka_asked=1
    velka_failure="interrupted by SIG$1"
    velka_finish "$2"
}

# A signal ($1, as INT:130) during the clean-up: noted for velka_finish,
# and one after a signal a person sent hurries the program's stop.
velka_late_signal() {
    [ -z "${velka_asked:-}" ] || hurry=1
    velka_asked=1
    [ -n "${velka_late:-}" ] || velka_late=$1
}

velka_on_exit() {
    local status=$?
    velka_run_cleanup
    if [ "$status" != 0 ] && [ -z "${velka_said:-}" ]; then
        velka_say_error "$velka_name: FAILED: ${velka_failure:-${velka_last_error:-status $status}}"
    fi
}

# True while process $1 runs (not ended, nor ended and waiting to be reaped).
velka_alive() {
    proc_read "$1" || return 1
    # shellcheck disable=SC2154 # proc_read (tools/apart.sh) sets it
    case $proc_state in Z | X) return 1 ;; esac
}

# Sets the variable named $1 to the time in microseconds (the clock, not
# rounds of a loop: on busy cores each round takes longer than its sleep).
velka_now() {
    printf -v "$1" %s "${EPOCHREALTIME/[.,]/}"
}

# True once none of the processes $2... runs, waiting up to $1 tenths of a
# second.
velka_await() {
    local tenths=$1 pid running now end
    shift
    velka_now now
    end=$((now + tenths * 100000))
    for (( ; ; )); do
        running=
        for pid; do
            if velka_alive "$pid"; then running=$pid && break; fi
        done
        [ -n "$running" ] || return 0
        velka_now now
        ((now < end)) || return 1
        sleep 0.1
    done
}

# Reaps those of processes $@ seen ended: a wait for a child bash has reaped
# unseen, or for one still running, may never return.
velka_reap() {
    local pid
    for pid; do
        proc_read "$pid" || continue
        [ "$proc_state" != Z ] || wait "$pid" 2>/dev/null || true
    done
}

# Sends signal $1 to process $2, to its whole group when it leads one (what
# was started apart, a tool under `timeout`).
velka_signal() {
    kill "-$1" -- "-$2" 2>/dev/null || kill "-$1" "$2" 2>/dev/null || true
}

# Ends processes $@ with their groups, each with one SIGTERM (a stopped one
# is continued to take it), then SIGKILL for what is left after 3 s.
velka_end() {
    local pid
    for pid; do
        velka_signal TERM "$pid"
        velka_signal CONT "$pid"
    done
    if ! velka_await 30 "$@"; then
        for pid; do
            if velka_alive "$pid"; then velka_signal KILL "$pid"; fi
        done
        velka_await 30 "$@" || true
    fi
    velka_reap "$@"
}

# Waits up to $2 tenths of a second for process $1 to end, or for a second
# signal (the caller's $hurry); says $3... once it has waited a second, where
# the reason goes: a reader of the output may be gone (`| tee` and Ctrl-C).
velka_await_end() {
    local pid=$1 tenths=$2 now start said=''
    shift 2
    velka_now start
    for (( ; ; )); do
        if ! velka_alive "$pid" || [ -n "${hurry:-}" ]; then return 0; fi
        velka_now now
        ((now - start < tenths * 100000)) || return 0
        if [ -z "$said" ] && ((now - start >= 1000000)); then
            velka_say_error "$@"
            said=1
        fi
        sleep 0.1
    done
}

# True while velka-sim's log ($run/velka-sim.log) shows a firmware download
# begun and not ended: Tavrin's (firmware information ... end) or VelkaGUI's
# (F082 header ... end, or the module's silence).
velka_download_under_way() {
    local last
    [ -n "${run:-}" ] && [ -n "${velka_sockets:-}" ] || return 1
    grep -saE '(firmware (information|end)|F082 (header|end|download)):' "$run/velka-sim.log" \
        >"$velka_sockets/download" 2>/dev/null || return 1
    velka_last_line "$velka_sockets/download" last
    [[ $last == *"firmware information:"* || $last == *"F082 header:"* ]]
}

# Ends the program (process $1) with one SIGTERM and gives it the time its
# own stop takes, up to 60 s: a firmware download under way ends first, on
# its own time-outs. A second signal a person sends ends it at once.
velka_stop_program() {
    local hurry='' what='' after # the clean-up's traps set hurry
    velka_alive "$1" || { velka_reap "$1"; return 0; }
    kill -TERM "$1" 2>/dev/null || true
    kill -CONT "$1" 2>/dev/null || true
    ! velka_download_under_way || what=": a firmware download under way ends first"
    after="a second Ctrl-C or SIGTERM ends it at once"
    [ -n "${velka_asked:-}" ] || after="two Ctrl-C or SIGTERM end it at once"
    velka_await_end "$1" 600 "$velka_name: waiting for ${program_name:-the program} (pid $1) to end$what; $after"
    # Its second SIGTERM ends it at once.
    velka_end "$1"
}

# Ends everything the job started: the program first, then the tools and
# the simulator, the bus they use last (none of them then sees it go).
velka_run_cleanup() {
    # Once: the ids of ended jobs may be another process's by then.
    [ -z "${velka_cleaned:-}" ] || return 0
    # Nothing stops the clean-up half way, not a failed write (a reader
    # gone away: SIGPIPE) nor a signal: one is noted for velka_finish, and
    # hurries the program's stop when a person's signal came before it (a
    # reader gone away, a failure or a green end is no first Ctrl-C). (One
    # before this runs the clean-up itself, whole.)
    set +e
    trap - ERR
    trap '' PIPE
    local signal
    for signal in INT:130 TERM:143 HUP:129 QUIT:131; do
        # shellcheck disable=SC2064 # the signal's own, now
        trap "velka_late_signal $signal" "${signal%:*}"
    done
    velka_cleaned=1
    local started=() jobs=() pid
    [ -z "${program:-}" ] || velka_stop_program "$program"
    # What runs in the background besides: the tools under way. The list
    # through a file, as every list here.
    if [ -n "${velka_sockets:-}" ] && { jobs -p >"$velka_sockets/jobs"; } 2>/dev/null; then
        mapfile -t jobs <"$velka_sockets/jobs"
    fi
    # Each process once: many are in $pids and among the jobs both.
    for pid in "${pids[@]}" "${jobs[@]}"; do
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
    if [ -n "${velka_lock:-}" ]; then
        local holder=
        { read -r holder <"$velka_lock"; } 2>/dev/null || true
        [ "$holder" != $$ ] || rm -f "$velka_lock"
    fi
    velka_lock=
}
