# shellcheck shell=bash
# Sourced by tools/stages.sh and tools/run-setup.sh: starts a command beside
# the script, apart from it. It leads a process group of its own in the
# script's session, so a signal to the terminal's group reaches the script
# alone, which waits for it and ends it. (Not a session of its own: the
# kernel schedules each session as a group, and on busy cores one that woke
# on the other core waited seconds.) Its input is /dev/null; its writes to
# the terminal never stop it, `stty tostop` or not: SIGTTOU and SIGTTIN are
# ignored, as is inherited by what it runs unless that resets them (cmake
# does: build_tree runs ninja itself). It holds none of the script's own
# descriptors (the build lock, the saved outputs).
#
#   apart VAR COMMAND...       a program or a shell function; its process id in VAR
#   apart -d VAR PROGRAM...    a program that gets SIGTERM should the script end unseen (SIGKILL)

apart() {
    local death=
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
    local fd
    for fd in "${build_lock_fd:-}" "${velka_stdout:-}" "${velka_stderr:-}"; do
        [ -z "$fd" ] || exec {fd}>&-
    done
    [ -z "$1" ] || exec setpriv --pdeathsig TERM -- "${@:2}"
    "${@:2}"
}
