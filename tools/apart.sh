# shellcheck shell=bash
# Sourced by tools/stages.sh and tools/run-setup.sh: starts a command beside
# the script, apart from it (docs/scripts.md): a process group of its own in
# the script's session, input from /dev/null, SIGTTOU and SIGTTIN ignored (as
# what it runs inherits, unless that resets them), none of the script's own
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
