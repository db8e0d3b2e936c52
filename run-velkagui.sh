#!/usr/bin/env bash
# VelkaGUI's job: the module simulator as a Zaziziv on a pseudo-terminal
# playing tools/velka-sim/zaziziv-demo.scn, and VelkaGUI on "COM4:", on a
# private message bus; the broadcasts are logged by velka-msg watch.
#
#   ./run-velkagui.sh                      headless: snapshots in build/run-velkagui/snapshots
#                                          (climate bar, full screen, FM key pressed)
#   VELKA_DISPLAY=sdl ./run-velkagui.sh    an 800x480 window (close it to end)
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/run-setup.sh
. tools/run-setup.sh
velka_run_setup run-velkagui
# "\ResidentFlash\Ex\Velka" holds the process-id file.
export VELKA_ROOT=$run/root
mkdir -p "$VELKA_ROOT/ResidentFlash/Ex/Velka"

"$run/bin/velka-msg" watch >"$run/broadcasts.log" 2>&1 &
pids+=($!)
"$run/bin/velka-sim" --profile VelkaGUI --link "$run/com4" --set version=15 --set name=GS123 \
    --scenario "$root/tools/velka-sim/zaziziv-demo.scn" --linger 600000 >"$run/velka-sim.log" 2>&1 &
pids+=($!)
velka_wait_link "$run/com4" || true

(cd "$run/bin" && VELKA_COM4=$run/com4 exec ./VelkaGUI) &
velkagui=$!
pids+=("$velkagui")
echo "run-velkagui: velka-sim on $run/com4, VelkaGUI pid $velkagui; trace in $VELKA_TRACE"

snapshot() {
    "$run/bin/velka-display" --pid "$velkagui" snapshot "$run/snapshots/$1.png" >/dev/null \
        || echo "run-velkagui: no snapshot $1"
}

if [ "$VELKA_DISPLAY" = sdl ]; then
    wait "$velkagui" || true
else
    # One snapshot a second through the drive: the bar first, then the full screen.
    for n in $(seq -w 1 16); do
        sleep 1
        snapshot "screen-$n"
    done
    # The shell asks for the full screen; the FM key is touched and held.
    "$run/bin/velka-msg" post WM_SH_VELKASHOW 1 0 >/dev/null
    sleep 0.3
    "$run/bin/velka-display" --pid "$velkagui" touch 171 376 --hold 1000 >/dev/null &
    sleep 0.5
    snapshot fm-pressed
    wait $! || true
    sleep 0.5
    snapshot fm-released
    echo "run-velkagui: registry:"
    "$run/bin/velka-reg" dump | sed -n '/SORBEL/,$p'
    velka_close_program "$velkagui" 100
    echo "run-velkagui: snapshots in $run/snapshots:"
    ls "$run/snapshots"
    echo "run-velkagui: broadcasts:"
    cat "$run/broadcasts.log"
fi
echo "run-velkagui: simulator log $run/velka-sim.log"
