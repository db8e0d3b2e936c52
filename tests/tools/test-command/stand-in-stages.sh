#!/usr/bin/env bash
# The test command's shape on stand-ins: two stages beside a third in the
# foreground (the tests beside a build; fuzzing and compiling alone beside
# the last tests). Each stage's processes sleep as a test's might: one in
# the background of a script (it ignores SIGINT), one in a session of its
# own (a script a test runs), one left by its parent (a daemon), one that
# ignores SIGTERM. With "fails" the foreground stage fails once the file
# "go" appears. With "writes" each stage writes a line to the terminal the
# run has (the shell's own echo and a program's) and the run ends; with
# "builds" the real build stage builds a small project there, its steps
# written to the terminal. With "talks" the run writes a line every 50 ms.
# With STAND_IN_NAME set, each sleeping stage runs `sleep 1001` from a copy
# of that name, as any user may name a process (line ends, blanks,
# parentheses).
#
#   stand-in-stages.sh STAGES_SH FOLDER {sleeps|fails|writes|builds|talks}
set -euo pipefail
# shellcheck source=tools/stages.sh
. "$1"
# shellcheck source=tools/build-lock.sh
. "${1%/*}/build-lock.sh"
cd "$2"
[ -z "${STAND_IN_NAME:-}" ] || cp /bin/sleep "$STAND_IN_NAME"

sleeper() {
    sleep 1000 &
    setsid sleep 1000 &
    (setsid sleep 1000 &)
    bash -c "trap '' TERM; sleep 1000" &
    [ -z "${STAND_IN_NAME:-}" ] || "./$STAND_IN_NAME" 1001 &
    wait
}
foreground() {
    if [ "$1" = sleeps ]; then
        sleeper
    fi
    until [ -e go ]; do sleep 0.05; done
    return 3
}

beside='' other=''
if [ "$3" = builds ]; then
    printf '%s\n' "cmake_minimum_required(VERSION 3.25)" "project(stand_in NONE)" \
        "add_custom_target(stand_in ALL COMMAND echo built stand_in)" >CMakeLists.txt
    # shellcheck disable=SC2016 # CMake's own
    printf '%s\n' '{ "version": 6, "configurePresets": [ { "name": "release", "generator": "Ninja",' \
        '  "binaryDir": "${sourceDir}/build" } ],' \
        '  "buildPresets": [ { "name": "release", "configurePreset": "release" } ] }' >CMakePresets.json
    stage_run build_tree release
    echo "stand-in-stages: done"
    exit 0
fi
if [ "$3" = writes ]; then
    apart beside echo beside wrote
    apart other /bin/echo other wrote
    stage_run /bin/echo foreground wrote
    wait "$beside" "$other"
    echo "stand-in-stages: done"
    exit 0
fi
# With the run's watcher, as the test command has it.
stages_make_temp 40
apart beside sleeper >beside.log 2>&1
apart other sleeper >other.log 2>&1
if [ "$3" = talks ]; then
    until [ -e go ]; do
        echo "stand-in-stages: talking"
        sleep 0.05
    done
fi
stage_run foreground "$3"
wait "$beside" "$other"
