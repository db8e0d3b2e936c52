#!/usr/bin/env bash
# The main job: the module simulator on a pseudo-terminal playing a short drive
# (tools/velka-sim/demo.scn), and Tavrin on "COM4:" beside a firmware image
# newer than the module's, on a private message bus.
#
#   ./run-main.sh                      headless: snapshots in build/run-main/snapshots
#   VELKA_DISPLAY=sdl ./run-main.sh    an 800x480 window (close it to end)
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
tools/setup-deps.sh
# The same cache as run-tests.sh: after the tests a fresh start builds in seconds.
# shellcheck source=tools/compiler-cache.sh
. tools/compiler-cache.sh
cmake --preset release >/dev/null
cmake --build --preset release

run=$root/build/run-main
rm -rf "$run"
mkdir -p "$run/snapshots" "$run/registry" "$run/runtime"
chmod 700 "$run/runtime"
# Tavrin keeps its files beside itself: run a copy of build/bin.
cp -r "$root/build/bin" "$run/bin"
head -c 4096 /dev/urandom >"$run/bin/NW01-CAN-A-V15.bin"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

bus_address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 --address="unix:path=$run/bus" 3>"$run/bus.pid")
pids+=("$(cat "$run/bus.pid")")
export DBUS_SESSION_BUS_ADDRESS=$bus_address
export VELKA_REGISTRY=$run/registry XDG_RUNTIME_DIR=$run/runtime VELKA_SNAPSHOT=$run/snapshots
export VELKA_DISPLAY=${VELKA_DISPLAY:-headless} VELKA_TRACE=${VELKA_TRACE:-$run/trace.log}

# Module version 1.4: the image beside Tavrin (1.5) is newer, so the notice shows.
"$run/bin/velka-sim" --link "$run/com4" --set version=14 --firmware-out "$run/received.bin" --scenario "$root/tools/velka-sim/demo.scn" \
    --linger 600000 >"$run/velka-sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$run/com4" ] && break; sleep 0.1; done

(cd "$run/bin" && VELKA_COM4=$run/com4 exec ./Tavrin) &
tavrin=$!
pids+=("$tavrin")
echo "run-main: velka-sim on $run/com4, Tavrin pid $tavrin; trace in $VELKA_TRACE"

if [ "$VELKA_DISPLAY" = sdl ]; then
    wait "$tavrin" || true
else
    # One snapshot a second through the drive.
    for n in $(seq -w 1 16); do
        sleep 1
        "$run/bin/velka-display" --pid "$tavrin" snapshot "$run/snapshots/screen-$n.png" >/dev/null \
            || echo "run-main: no snapshot at second $n"
    done
    "$run/bin/velka-msg" send VELKA WM_CLOSE 0 0 >/dev/null 2>&1 || kill -TERM "$tavrin"
    # An open dialog closes with it; a firmware download still running ends
    # (or fails on its own time-outs) first, so give it time.
    for _ in $(seq 600); do kill -0 "$tavrin" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$tavrin" 2>/dev/null; then
        # Last resort: a second signal ends it at once.
        echo "run-main: Tavrin still running after 60 s; ending it"
        kill -TERM "$tavrin" 2>/dev/null && sleep 0.2 && kill -TERM "$tavrin" 2>/dev/null
    fi
    wait "$tavrin" || true
    echo "run-main: snapshots in $run/snapshots:"
    ls "$run/snapshots"
fi
echo "run-main: simulator log $run/velka-sim.log"
