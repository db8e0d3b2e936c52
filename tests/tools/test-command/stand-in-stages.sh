#!/usr/bin/env bash
# The test command's shape on stand-ins: two stages beside a third in the
# foreground (the tests beside a build; fuzzing and compiling alone beside
# the last tests). Each stage's processes sleep as a test's might: one in
# the background of a script (it ignores SIGINT), one in a session of its
# own (a script a test runs), one left by its parent (a daemon), one that
# ignores SIGTERM. With "fails" the foreground stage fails once the file
# "go" appears.
#
#   stand-in-stages.sh STAGES_SH FOLDER {sleeps|fails}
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
stage_begin beside sleeper >beside.log 2>&1
stage_begin other sleeper >other.log 2>&1
stage_run foreground "$3"
wait "$beside" "$other"
