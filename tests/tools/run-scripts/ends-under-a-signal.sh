# shellcheck shell=bash
# A job that ends green, its clean-up slow: a process of the job takes SIGTERM
# for 3 s. Once that process has had its SIGTERM, the file $2 appears. Run
# from the checkout $1.
#
#   bash ends-under-a-signal.sh ROOT ENDING
set -euo pipefail
cd "$1"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
pids=()
velka_take_endings
# shellcheck disable=SC2016 # the child's own
bash -c 'trap ": >\"\$0\"" TERM; : >"$0.ready"; while :; do sleep 0.1; done' "$2" &
pids+=($!)
while [ ! -e "$2.ready" ]; do sleep 0.01; done
velka_finish
