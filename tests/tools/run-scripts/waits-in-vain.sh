# shellcheck shell=bash
# A job's wait for what never comes, each look taking half a second and
# adding a line to LOOKS: it ends the job after SECONDS by the clock, saying
# how long it waited. Run from the checkout ROOT.
#
#   bash waits-in-vain.sh ROOT SECONDS LOOKS
set -euo pipefail
cd "$1"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
pids=()
looks=$3
velka_take_endings
slow_false() {
    echo look >>"$looks"
    sleep 0.5
    false
}
velka_wait "$2" "the stand-in never came within {s} s" slow_false
