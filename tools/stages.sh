# shellcheck shell=bash
# Stages that run beside one another, and their ending (sourced by
# run-tests.sh). A script runs its traps only once a command in the
# foreground has ended, so each stage runs apart and the script waits for
# it. The script's exit (a failed stage too), a signal or a reader of its
# output gone away ends every process it started, whatever group or session
# a test moved one to and whatever became of its parent: each carries a mark
# in its environment. All are stopped (so none starts another unseen), sent
# SIGTERM, and SIGKILL after a bound; then the run's temp folder goes.
# Nothing here reads a `$(...)`.
#
#   apart VAR COMMAND...     runs COMMAND beside, its process id in VAR
#   stage_run [-f REASON] COMMAND...   runs COMMAND as a stage and waits for it; with -f
#                            its failure ends the run (stages_fail 1 REASON)
#   wait "$VAR"              its status (interrupted by a signal, too)
#   stages_say LINE...       writes lines, a reader gone away the run's SIGPIPE
#   stages_print FILE...     writes files so
#   stages_fail STATUS REASON   ends the run, "<name>: FAILED: REASON" its last line
#   stages_make_temp BYTES   $stages_temp: the run's temp folder, its path BYTES long at most,
#                            and the run's watcher: the script killed unseen, it ends the rest

# shellcheck source=tools/apart.sh
. "${BASH_SOURCE[0]%/*}/apart.sh"

stages_name=${0##*/}
stages_name=${stages_name%.sh}
# The script's id and start time: one of this run alone; a run within a run
# adds its own. /proc shows a process the environment it was started with,
# not what its shell exported since, so the script starts again once, the
# same process with the same arguments, with the mark set: every fork of it,
# a stage's shell too, shows it. Sourced where $0 still names the script.
proc_read $$
stages_mark=VELKA_STAGES_$$_$proc_since
if [ -z "${!stages_mark:-}" ]; then
    export "$stages_mark=1"
    exec "$BASH" "$0" "$@"
fi
stages_left=()
stages_bound=5 # seconds from SIGTERM to SIGKILL
stages_temp=

stage_run() {
    local failed='' pid status=0
    [ "$1" != -f ] || { failed=$2 && shift 2; }
    # Within a stage its processes end with it already.
    [ "$BASHPID" = "$$" ] || { "$@"; return; }
    # Not from a `||` or an `if`: a stage run there runs with `set -e` off.
    apart pid "$@"
    wait "$pid" || status=$?
    # A stage that wrote to a reader gone away died of it: the run ends so.
    [ "$status" != 141 ] || stages_fail 141 "interrupted by SIGPIPE"
    [ "$status" = 0 ] || [ -z "$failed" ] || stages_fail 1 "$failed"
    return "$status"
}

# Writes the lines $@: a failed write ends nothing (a closed terminal fails
# every one) but a reader gone away, whose SIGPIPE ends the run; bash's own
# complaint of it goes, as the reason says it. On printf alone: the trap
# runs once its redirection is undone, and writes the reason.
stages_say() {
    printf '%s\n' "$@" 2>/dev/null || true
}

# Writes the files $@ as stages_say writes lines.
stages_print() {
    local file line
    for file; do
        while IFS= read -r line || [ -n "$line" ]; do stages_say "$line"; done <"$file"
    done
}

# True for process $1 running (not gone, nor ended: a zombie), its
# proc_parent and proc_since read.
stages_read() {
    proc_read "$1" && [ "$proc_state" != Z ]
}

# The lines command $2... writes, into the array named $1: through a pipe
# into this shell, as bash 5.2 misreads a trap that lands in a `$(...)` or
# `<(...)`.
stages_lines() {
    local lastpipe=1
    shopt -q lastpipe || lastpipe=0
    shopt -s lastpipe
    "${@:2}" | mapfile -t "$1" || true
    [ $lastpipe = 1 ] || shopt -u lastpipe
}

# Makes $stages_temp in $TMPDIR, a folder of the run's own removed at its
# ending, and starts its watcher (stages_watch); in /tmp where $TMPDIR is
# relative, holds a line end (said), cannot be written or would make the
# folder's path longer than $1 bytes. Made by mkdir of a name chosen here,
# as mktemp's output read by lines would cut a path at its line end: the
# folder emptied and removed is the one made, exactly.
stages_make_temp() {
    local LC_ALL=C root=${TMPDIR:-/tmp} folder='' tries
    root=${root%/}
    if [[ $root == *$'\n'* ]]; then
        stages_say "   TMPDIR holds a line end: the tests' temp folder is in /tmp instead"
        root=/tmp
    fi
    [[ $root == /* ]] && ((${#root} + 10 <= $1)) || root=/tmp
    for ((tries = 0; tries < 200; tries++)); do
        # After 100 tries in $TMPDIR, /tmp.
        ((tries != 100)) || root=/tmp
        printf -v folder '%s/vt.%06x' "$root" $(((RANDOM * 32768 | RANDOM) & 0xffffff))
        if { mkdir -m 700 "$folder"; } 2>/dev/null; then
            stages_temp=$folder
            stages_watch_start
            return 0
        fi
    done
}

# A watcher of the run, apart, with none of the script's descriptors: should
# the script be killed unseen (SIGKILL), it gets SIGTERM (the parent-death
# signal), ends every process carrying the run's mark and removes the temp
# folder. A script that ends as it should ends it first (stages_end), and it
# goes quietly.
stages_watch_start() {
    set -m
    stages_watch_run </dev/null >/dev/null 2>&1 &
    set +m
}

stages_watch_run() {
    [ -z "${build_lock_fd:-}" ] || exec {build_lock_fd}>&-
    export -f proc_read stages_watch stages_watched stages_read stages_own stages_lines stages_collect stages_signal \
        stages_freeze stages_wait_gone stages_end
    exec setpriv --pdeathsig TERM -- "$BASH" -c 'stages_watch "$@"' stages-watch \
        "$$" "$stages_mark" "$stages_temp" "$stages_bound"
}

# The watcher: script $1, mark $2, temp folder $3, bound $4.
stages_watch() {
    trap '' INT QUIT HUP PIPE TTOU TTIN
    trap stages_watched TERM
    stages_script=$1 stages_mark=$2 stages_temp=$3 stages_bound=$4 stages_left=() stages_sleep=''
    # Its own children carry no mark: found as its own, not the run's.
    unset "$stages_mark"
    # The script may have died before the parent-death signal was set.
    if ! stages_read "$BASHPID" || [ "$proc_parent" != "$stages_script" ]; then stages_watched; fi
    for (( ; ; )); do
        sleep 3600 &
        stages_sleep=$!
        wait "$stages_sleep" || true
    done
}

stages_watched() {
    trap '' TERM
    [ -z "$stages_sleep" ] || kill "$stages_sleep" 2>/dev/null || true
    # The script ends it as its own ending begins: nothing to do.
    if stages_read "$BASHPID" && [ "$proc_parent" = "$stages_script" ]; then exit 0; fi
    stages_end
    exit 0
}

# Every process of this run in stages_left ("pid:start time"), this user's
# alone: the marked ones, this shell's descendants (one may have cleared its
# environment), and what stages_left held before and still runs (such a
# one, orphaned since). Never by name: any process may take one.
stages_collect() {
    local -a children=() marked=() kept=("${stages_left[@]}")
    local -A ours=()
    local entry path pid queue
    # Unmarked, the search does not find itself.
    stages_lines marked env -u "$stages_mark" grep -lszxF "$stages_mark=1" /proc/[0-9]*/environ
    for path in "${marked[@]}"; do
        pid=${path#/proc/}
        stages_own "${pid%/environ}"
    done
    for path in /proc/[0-9]*; do
        pid=${path#/proc/}
        ! stages_read "$pid" || children[proc_parent]+=" $pid"
    done
    queue=" $$"
    while [ -n "$queue" ]; do
        pid=${queue##* }
        queue=${queue% *}
        stages_own "$pid"
        queue+=${children[pid]:-}
    done
    for entry in "${kept[@]}"; do
        stages_own "${entry%%:*}" "$entry"
    done
    stages_left=()
    for pid in "${!ours[@]}"; do stages_left+=("$pid:${ours[$pid]}"); done
}

# Process $1 into the caller's ours: one running but this shell, of this
# user (it owns the process's /proc folder), and the one noted as $2 if
# given, not a later one of its id.
stages_own() {
    if [ "$1" != $$ ] && [ -O "/proc/$1" ] && stages_read "$1" && [ "${2:-$1:$proc_since}" = "$1:$proc_since" ]; then
        ours[$1]=$proc_since
    fi
}

# Sends signal $1 to every process in stages_left.
stages_signal() {
    local entry
    for entry in "${stages_left[@]}"; do kill "-$1" "${entry%%:*}" 2>/dev/null || true; done
}

# Stops every process of this shell, until a look finds none it has not
# stopped: a stopped process starts no other.
stages_freeze() {
    local -A stopped=()
    local entry more
    for _ in {1..50}; do
        stages_collect
        more=0
        for entry in "${stages_left[@]}"; do
            if [ -z "${stopped[$entry]:-}" ]; then
                stopped[$entry]=1
                kill -STOP "${entry%%:*}" 2>/dev/null || true
                more=1
            fi
        done
        [ $more = 1 ] || break
    done
}

# Waits up to $1 seconds for stages_left to be gone.
stages_wait_gone() {
    local end=$((${EPOCHREALTIME/./} + $1 * 1000000))
    while [ "${EPOCHREALTIME/./}" -lt $end ]; do
        sleep 0.1
        stages_collect
        [ ${#stages_left[@]} != 0 ] || return 0
    done
    return 1
}

# Ends every process this shell started.
stages_end() {
    trap '' INT TERM HUP QUIT PIPE
    stages_freeze
    if [ ${#stages_left[@]} != 0 ]; then
        stages_signal TERM
        stages_signal CONT
        if ! stages_wait_gone "$stages_bound"; then
            stages_freeze
            stages_signal KILL
            stages_wait_gone 2 || true
        fi
    fi
    [ -z "$stages_temp" ] || rm -rf "$stages_temp"
}

# The run fails (status $1: 1 for a stage, "<what> (log <its log>)", or
# 128+N for signal N to the script): everything ends, the reason $2 last.
stages_fail() {
    stages_end
    # A closed terminal takes the line, not the status.
    echo "$stages_name: FAILED: $2" >&2 || true
    exit "$1"
}

trap stages_end EXIT
trap 'stages_fail 130 "interrupted by SIGINT"' INT
trap 'stages_fail 143 "interrupted by SIGTERM"' TERM
trap 'stages_fail 129 "interrupted by SIGHUP"' HUP
trap 'stages_fail 131 "interrupted by SIGQUIT"' QUIT
trap 'stages_fail 141 "interrupted by SIGPIPE"' PIPE
