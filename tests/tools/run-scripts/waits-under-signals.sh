# shellcheck shell=bash
# The job scripts' waits on processes, again and again as a job waits, under
# a storm of a trapped signal, until the file $2 appears. Run from the
# checkout $1.
#
#   bash waits-under-signals.sh ROOT STOP     writes STOP.ready once the trap is set
set -euo pipefail
cd "$1"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
signals=0
trap 'signals=$((signals + 1))' USR1
sleep 600 &
program=$!
program_name="a stand-in"
sleep 600 &
sim=$!
: >"$2.ready"
while [ ! -e "$2" ]; do
    velka_check_job
    velka_await 0 "$program" "$sim" || true
    velka_reap "$program"
done
kill "$program" "$sim"
# Gone before the driver is: the test looks for what is left once it ends.
wait "$program" "$sim" 2>/dev/null || true
echo "waited through $signals signals"
