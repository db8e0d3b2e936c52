#!/usr/bin/env bash
# The test command's shape on stand-ins: two stages beside a third in the
# foreground (the tests beside a build; fuzzing and compiling alone beside
# the last tests). Each stage's processes sleep as a test's might: one in
# the background of a script (it ignores SIGINT), one in a session of its
# own (a script a test runs), one left by its parent (a daemon), one that
# ignores SIGTERM. With "fails" the foreground stage fails once the file
# "go" appears. With "writes" each stage writes a line to the terminal the
# run has (the shell's own echo and a program's) and the run ends.
#
#   stand-in-stages.sh STAGES_SH FOLDER {sleeps|fails|writes}
set -euo pipefail
# shellcheck source=tools/stages.sh
. "$1"
cd "$2"

sleeper() {
    sleep 1000 &
    setsid sleep 1000 &
    (setsid sleep 1000 &)
    bash -c "trap '' TERM; sleep 1000" &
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
if [ "$3" = writes ]; then
    stage_begin beside echo beside wrote
    stage_begin other /bin/echo other wrote
    stage_run /bin/echo foreground wrote
    wait "$beside" "$other"
    echo "stand-in-stages: done"
    exit 0
fi
stage_begin beside sleeper >beside.log 2>&1
stage_begin other sleeper >other.log 2>&1
stage_run foreground "$3"
wait "$beside" "$other"
