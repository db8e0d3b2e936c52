#!/usr/bin/env bash
# Ends the two jobs again and again at random moments, as a user would:
# Ctrl-C (SIGINT to the job's process group), SIGTERM to the script, a closed
# terminal (SIGHUP to the group), Ctrl-\ (SIGQUIT to the group). Each ending
# must end within a bound, with the signal's status, and leave nothing of
# the job running; a reason last, unless it came before the job could say
# one. By hand, on what build/bin holds (docs/scripts.md).
#
#   tools/soak-endings.sh [ENDINGS] [PARALLEL]     default 300 endings, 2 at a time
#
# A line per ending and a summary; status 1 when an ending failed (its output
# and bash trace are kept), a worker failed or fewer endings than asked were
# counted. A signal ends the soak, its workers and their
# jobs (each as on SIGTERM), and keeps what was kept so far.
set -euo pipefail
usage() {
    printf '%s\n' "usage: tools/soak-endings.sh [ENDINGS] [PARALLEL]" \
        "  ends the two jobs at random moments, ENDINGS times in all (300), PARALLEL at a time (2)"
}
# Before anything is made: two counts at most, each a number from 1.
numbers=()
for argument in "$@"; do
    case $argument in
        -h | --help) usage && exit 0 ;;
        *)
            if [[ ! $argument =~ ^[1-9][0-9]{0,5}$ ]] || [ ${#numbers[@]} = 2 ]; then
                { echo "soak: unknown argument: $argument" && usage; } >&2
                exit 2
            fi
            numbers+=("$argument")
            ;;
    esac
done
cd "$(dirname "$0")/.."
root=$PWD
endings=${numbers[0]:-300}
parallel=${numbers[1]:-2}
bound=${VELKA_SOAK_BOUND:-120} # seconds an ending may take
[ -x build/bin/Tavrin ] || { echo "soak: build the release tree first (build/bin/Tavrin)" >&2; exit 2; }
# shellcheck source=tools/apart.sh
. tools/apart.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velka-soak.XXXXXX")
results=$scratch/results
: >"$results"
workers=()

# A tree of its own per worker: the scripts and scenarios, build/bin linked.
make_tree() {
    local tree=$1
    mkdir -p "$tree/tools/velka-sim" "$tree/build"
    cp run-main.sh run-velkagui.sh "$tree/"
    cp tools/*.sh "$tree/tools/"
    cp tools/velka-sim/*.scn "$tree/tools/velka-sim/"
    ln -s "$root/build/bin" "$tree/build/bin"
}

# Processes running from the tree $1 ("pid:name"): by program file, working
# folder or command line. A few processes in all, whatever runs beside (a
# fork per process would take seconds on busy cores).
left_in() {
    local p name
    {
        find /proc -mindepth 2 -maxdepth 2 \( -name cwd -o -name exe \) -lname "*$1*" 2>/dev/null | cut -d/ -f3 || true
        # The pattern from a file: grep's own command line does not hold it.
        grep -laFf <(printf '%s\n' "$1") /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3 || true
    } | sort -u | while read -r p; do
        # Gone since: one of this search's own, say. A name may hold line ends.
        if name=$(cat "/proc/$p/comm" 2>/dev/null); then echo "$p:${name//$'\n'/ }"; fi
    done
}

# One ending: job $2 in tree $1 ended by signal $3 after $4 seconds.
one_ending() {
    local tree=$1 script=$2 signal=$3 after=$4 log trace pid status=0 left last waited=0 expected
    local job=${script%.sh}
    log=$tree/$job.log
    trace=$tree/$job.xtrace
    case $signal in INT) expected=130 ;; TERM) expected=143 ;; HUP) expected=129 ;; QUIT) expected=131 ;; esac
    rm -f "$tree/job.ready"
    # shellcheck disable=SC2016 # perl expands its own
    # Its own session and process group, as a terminal starts it, and with
    # SIGINT and SIGQUIT as a terminal leaves them (a background job of this
    # shell ignores them, and bash cannot trap what it was started ignoring).
    # Each ending's bash trace is kept apart (fd 9): an odd one can be read.
    # job.ready says it is so; a signal sooner, to a group not yet its own or
    # while SIGINT is still ignored, is lost (on busy cores it came so).
    env -u VELKA_TRACE -u VELKA_DISPLAY -u VELKA_DRIVE VELKA_NO_BUILD=1 BASH_XTRACEFD=9 setsid \
        perl -e '$SIG{INT} = $SIG{QUIT} = "DEFAULT"; open(F, ">", shift) && close(F) or die "$!\n";
            exec { $ARGV[0] } @ARGV or die "$ARGV[0]: $!\n"' \
        "$tree/job.ready" bash -x "$tree/$script" </dev/null >"$log" 2>&1 9>"$trace" &
    pid=$!
    # For the soak's own ending.
    echo "$pid" >"$tree/job.pid"
    until [ -e "$tree/job.ready" ] || ! proc_read "$pid" || [ "$proc_state" = Z ]; do
        if [ "$waited" -ge $((bound * 10)) ]; then
            say "HUNG $script $signal ${after}s: not started within ${bound}s"
            kill -KILL -- "-$pid" "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            return 0
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    waited=0
    sleep "$after"
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        say "finished $script $signal ${after}s status $status"
        return 0
    fi
    case $signal in
        TERM) kill -TERM "$pid" 2>/dev/null || true ;;
        *) kill "-$signal" -- "-$pid" 2>/dev/null || true ;;
    esac
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $((bound * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        say "HUNG $script $signal ${after}s: $(cat "/proc/$pid/wchan" 2>/dev/null) $(grep SigBlk "/proc/$pid/status" 2>/dev/null | tr -s '\t' ' ')"
        kill -KILL -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        velka_keep "$log" "$trace" hung
        return 0
    fi
    wait "$pid" || status=$?
    # A job that wrote no line has none: ended before its traps were set, it
    # died of the signal (its status) and had made nothing.
    last=$(grep -v '^$' "$log" | tail -n 1 || true)
    sleep 0.2 # the bus's own socket files are gone a moment after it
    left=$(left_in "$tree" | tr '\n' ' ')
    if [ -n "$left" ]; then
        say "LEFT $script $signal ${after}s status $status: $left"
        left_in "$tree" | cut -d: -f1 | xargs -r kill -KILL 2>/dev/null || true
    elif [ "$status" != "$expected" ] || [[ $last == *"FAILED: status "* ]]; then
        say "ODD $script $signal ${after}s status $status: $last"
        velka_keep "$log" "$trace" odd
    else
        say "ended $script $signal ${after}s status $status: ${last:-no line}"
    fi
}

# A line for the terminal and the results (appended whole: the workers write
# there at once).
say() {
    printf '%s\n' "$1"
    printf '%s\n' "$1" >>"$results"
}

# Keeps an ending's output $1 and bash trace $2 as $3-<time>.
velka_keep() {
    local at
    at=$(date +%s%N)
    cp "$1" "$scratch/$3-$at.log"
    cp "$2" "$scratch/$3-$at.xtrace"
}

# A worker runs apart, without traps (a background shell's are reset): the
# `$(...)` in its endings are safe from bash 5.2 misreading a trap that lands
# meanwhile.
worker() {
    local n=$1 tree=$scratch/tree-$1 i script signal after
    make_tree "$tree"
    local scripts=(run-main.sh run-velkagui.sh) signals=(INT TERM HUP QUIT)
    for ((i = n; i < endings; i += parallel)); do
        script=${scripts[RANDOM % 2]}
        signal=${signals[RANDOM % 4]}
        # 0.5 to 21.9 s: start-up, the drive and the clean-up all get hit
        # (sooner, the signal may come before the script can take it).
        after=$((RANDOM % 22)).$((RANDOM % 10))
        [[ $after != 0.[0-4] ]] || after=0.5
        one_ending "$tree" "$script" "$signal" "$after"
    done
}

# The soak's own ending, status $1: the workers (each a process group of its
# own, with what it runs in the foreground), then the jobs they had running,
# each ended as on SIGTERM (it ends all it started) and killed with whatever
# is left in its tree after the bound. The results and kept logs stay.
soak_end() {
    trap '' INT TERM HUP QUIT
    local worker tree pid waited=0 running p
    for worker in "${workers[@]}"; do kill -TERM -- "-$worker" 2>/dev/null || true; done
    wait || true
    for tree in "$scratch"/tree-*; do
        # Still that job: its command line names the tree.
        if read -r pid 2>/dev/null <"$tree/job.pid" && grep -qF "$tree/" "/proc/$pid/cmdline" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
        fi
    done
    while [ "$waited" -lt $((bound * 10)) ]; do
        running=0
        for tree in "$scratch"/tree-*; do
            if read -r pid 2>/dev/null <"$tree/job.pid" && kill -0 "$pid" 2>/dev/null; then running=1; fi
        done
        [ $running = 1 ] || break
        sleep 0.1
        waited=$((waited + 1))
    done
    for tree in "$scratch"/tree-*; do
        left_in "$tree" | while IFS=: read -r p _; do kill -KILL "$p" 2>/dev/null || true; done
    done
    rm -rf "$scratch"/tree-*
    echo "soak: interrupted; the endings so far (results) and the logs of failed ones are in $scratch" >&2
    exit "$1"
}
trap 'soak_end 130' INT
trap 'soak_end 143' TERM
trap 'soak_end 129' HUP
trap 'soak_end 131' QUIT

started=$SECONDS
for ((w = 0; w < parallel; w++)); do
    apart pid worker "$w"
    workers+=("$pid")
done
# Each worker's status: one that failed counted fewer endings than it had.
failed=0
for pid in "${workers[@]}"; do
    status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || { echo "soak: a worker failed with status $status" >&2 && failed=1; }
done
# Counted here without `$(...)`, as the traps are still set.
declare -A counts=()
counted=0
while read -r kind _ signal _ _ status _; do
    counted=$((counted + 1))
    counts[$kind]=$((${counts[$kind]:-0} + 1))
    if [ "$kind" = ended ]; then
        counts[$signal]=$((${counts[$signal]:-0} + 1))
        counts[$signal:${status%:}]=$((${counts[$signal:${status%:}]:-0} + 1))
    fi
done <"$results"
echo "soak: ${counts[ended]:-0} ended with the signal's status, ${counts[finished]:-0} had finished first," \
    "${counts[HUNG]:-0} hung, ${counts[LEFT]:-0} left processes," \
    "${counts[ODD]:-0} odd (another status, or a failed command's), in $((SECONDS - started)) s"
for s in INT TERM HUP QUIT; do
    line="  SIG$s: ${counts[$s]:-0} endings; statuses"
    for key in "${!counts[@]}"; do
        [[ $key != "$s:"* ]] || line+=" ${key#*:} (${counts[$key]})"
    done
    echo "$line"
done
if [ "$counted" != "$endings" ]; then
    echo "soak: FAILED: $counted endings counted of the $endings asked; logs in $scratch" >&2
    exit 1
fi
if [ "$failed" = 1 ] || [ "${counts[HUNG]:-0}${counts[LEFT]:-0}${counts[ODD]:-0}" != 000 ]; then
    echo "soak: logs of the failed endings in $scratch" >&2
    exit 1
fi
rm -rf "$scratch"
