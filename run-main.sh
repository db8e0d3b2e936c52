#!/usr/bin/env bash
# The main job: the module simulator on a pseudo-terminal playing a short drive
# (tools/velka-sim/demo.scn), and Tavrin on "COM4:" beside a firmware image
# newer than the module's, on a private message bus.
#
#   ./run-main.sh                      headless: snapshots in build/run-main/snapshots
#   VELKA_DISPLAY=sdl ./run-main.sh    an 800x480 window (close it to end); headless
#                                      when there is no display
set -euo pipefail
# shellcheck source=tools/run-setup.sh
. "$(dirname "$0")/tools/run-setup.sh"
velka_usage "./run-main.sh   (no options; VELKA_DISPLAY=sdl for a window)" "$@"
velka_run_setup run-main Tavrin
head -c 4096 /dev/urandom >"$run/bin/NW01-CAN-A-V15.bin"

# Module version 1.4: the image beside Tavrin (1.5) is newer, so the notice shows.
velka_start_simulator --set version=14 --firmware-out "$run/received.bin" --scenario "$root/tools/velka-sim/demo.scn"

velka_start_program Tavrin
tavrin=$program
velka_say "run-main: velka-sim on $run/com4, Tavrin pid $tavrin; trace in $VELKA_TRACE"

if ! velka_window "$tavrin"; then
    # One snapshot a second through the drive.
    for ((second = 1; second <= 16; second++)); do
        printf -v n %02d "$second"
        sleep 1
        velka_snapshot "screen-$n" "no snapshot at second $n"
    done
    # An open dialog closes with it; a firmware download still running ends
    # (or fails on its own time-outs) first, so give it time.
    velka_close_program "$tavrin" 600
    velka_say_snapshots
fi
# A firmware update the module could not take whole is a failure: a
# download that began ends with the module's word that it stored the image.
grep -E 'firmware (information|end):' "$run/velka-sim.log" >"$run/download.log" || true
velka_last_line "$run/download.log" download
if [ -n "$download" ] && [[ "$download" != *"firmware end: "*": status 0" ]]; then
    velka_fail "the firmware download left the module without a complete copy: velka-sim: firmware ${download#*firmware }"
fi
velka_say "run-main: simulator log $run/velka-sim.log"
velka_finish
