# shellcheck shell=bash
# Sourced by tools/stages.sh and tools/run-setup.sh: starts a command beside
# the script, apart from it (docs/scripts.md): a process group of its own in
# the script's session, input from /dev/null, SIGTTOU and SIGTTIN ignored (as
# what it runs inherits, unless that resets them), none of the script's own
# descriptors (the build lock, the saved outputs).
#
#   apart VAR COMMAND...       a program or a shell function; its process id in VAR
#   apart -d VAR PROGRAM...    a program that gets SIGTERM should the script end unseen (SIGKILL)
#   proc_read PID              its state letter, parent and start time, from /proc

apart() {
    local death='' apart_parent=$BASHPID
    if [ "$1" = -d ]; then
        death=1
        shift
    fi
    set -m
    apart_run "$death" "${@:2}" </dev/null &
    set +m
    printf -v "$1" %s "$!"
}

apart_run() {
    trap '' TTOU TTIN
    # build_tree, run here, checks its parent as this does.
    # shellcheck disable=SC2034 # build_tree reads it
    local fd apart_self=$BASHPID
    for fd in "${build_lock_fd:-}" "${velka_stdout:-}" "${velka_stderr:-}"; do
        [ -z "$fd" ] || exec {fd}>&-
    done
    [ -z "$1" ] || exec setpriv --pdeathsig TERM -- "$BASH" -c "$apart_orphan"'; exec "$@"' \
        apart "$apart_parent" "${@:2}"
    "${@:2}"
}

# Where a parent-death signal is set: a script killed before it was (its
# child not yet past setpriv) sends none, so the child, its parent no longer
# the one that started it ($1), goes at once. Then shifted past $1.
# shellcheck disable=SC2016 # the started shell's own
apart_orphan='[ "$PPID" = "$1" ] || exit 143; shift'

# Reads /proc/$1/stat into proc_state (its state letter: R, S, Z...),
# proc_parent and proc_since (its start time, which tells it from a later
# process of the same id); fails, all three empty, for a process gone or one
# whose fields do not parse: what any process shows there ends nothing.
proc_read() {
    local stat='' rest IFS=$' \t\n'
    local -a fields
    proc_state='' proc_parent='' proc_since=''
    # Whole (to its end, not a line's): a name may hold line ends.
    { IFS= read -r -d '' stat <"/proc/$1/stat"; } 2>/dev/null || true
    # The fields after the name's last ')' (it may hold blanks, ')' and ') '):
    # numbers and a state letter, split on blanks; nothing a glob takes.
    rest=${stat##*)}
    [[ $stat == *')'* && $rest != *[!-0-9A-Za-z$' \n']* ]] || return 1
    # shellcheck disable=SC2206
    fields=($rest)
    [[ ${fields[0]:-} == [A-Za-z] && ${fields[1]:-} =~ ^[0-9]+$ && ${fields[19]:-} =~ ^[0-9]+$ ]] || return 1
    # shellcheck disable=SC2034 # its callers read them
    proc_state=${fields[0]} proc_parent=${fields[1]} proc_since=${fields[19]}
}
