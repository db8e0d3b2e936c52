# shellcheck shell=bash
# The job scripts' waits, again and again as a job waits, under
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
true &
ended=$!
wait "$ended"
# True every other call: velka_wait goes round its loop once.
turn=0
every_other() {
    turn=$((1 - turn))
    [ $turn = 0 ]
}
: >"$2.ready"
while [ ! -e "$2" ]; do
    # Each wait goes round its loop once (a sleep of 0.1 s each),
    velka_wait 1 "every_other was never true" every_other
    velka_await_end "$program" 1 "unsaid: the program runs on"
    # then many quick rounds: every line of the waits is read again and again.
    for _ in {1..200}; do
        velka_check_job
        velka_await 0 "$program" "$sim" || true
        velka_reap "$program"
        velka_wait 1 "true was false" true
        velka_await_end "$ended" 1 "unsaid: gone"
    done
done
kill "$program" "$sim"
# Gone before the driver is: the test looks for what is left once it ends.
wait "$program" "$sim" 2>/dev/null || true
echo "waited through $signals signals"
