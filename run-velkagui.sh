#!/usr/bin/env bash
# VelkaGUI's job: the module simulator as a Zaziziv on a pseudo-terminal
# playing tools/velka-sim/zaziziv-demo.scn, and VelkaGUI on "COM4:", on a
# private message bus; the broadcasts are logged by velka-msg watch.
#
#   ./run-velkagui.sh                      headless: snapshots in build/run-velkagui/snapshots
#                                          (climate bar, full screen, FM key pressed)
#   VELKA_DISPLAY=sdl ./run-velkagui.sh    an 800x480 window (close it to end); headless
#                                          when there is no display
#   VELKA_DRIVE=1 ./run-velkagui.sh        tools/velka-sim/zaziziv-drive.scn instead: every audio
#                                          mode and the climate bar, one snapshot per "# mark:" line
#   ./run-velkagui.sh --download [FAULT]   the firmware download: an image in SDMMC, the service
#                                          corner held, button 1001 touched; FAULT as velka-sim's
#                                          --fault, e.g. "data 3 lost always"
# shellcheck disable=SC2317 # the conditions below are called through velka_wait
set -euo pipefail
download=0
fault=
usage="./run-velkagui.sh [--download [FAULT]]   (FAULT as velka-sim's --fault)"
if [ "${1:-}" = --download ]; then
    download=1
    shift
    # An option is no FAULT: --help is answered, any other refused.
    [ $# = 0 ] || [[ $1 == -* ]] || { fault=$1 && shift; }
fi
# shellcheck source=tools/run-setup.sh
. "$(dirname "$0")/tools/run-setup.sh"
velka_usage "$usage" "$@"
# A FAULT velka-sim does not take is refused before anything starts, by the
# built velka-sim itself (on a fresh clone, by the one the build makes, as
# it starts).
built_sim=$(dirname "$0")/build/bin/velka-sim
if [ -n "$fault" ] && [ -x "$built_sim" ] && ! "$built_sim" --profile VelkaGUI --check --fault "$fault" >/dev/null; then
    echo "usage: $usage" >&2
    exit 2
fi
velka_run_setup run-velkagui VelkaGUI
# "\ResidentFlash\Ex\Velka" holds the process-id file.
export VELKA_ROOT=$run/root
mkdir -p "$VELKA_ROOT/ResidentFlash/Ex/Velka"

apart -d watcher "$run/bin/velka-msg" watch >"$run/broadcasts.log" 2>&1
pids+=("$watcher")
scenario=$root/tools/velka-sim/zaziziv-demo.scn
sim_flags=()
if [ "${VELKA_DRIVE:-0}" = 1 ]; then
    scenario=$root/tools/velka-sim/zaziziv-drive.scn
    sim_flags=(-v) # each message sent is logged: the snapshots follow the drive
fi
if [ "$download" = 1 ]; then
    # No scenario: the module answers the link and takes the download.
    scenario=
    sim_flags=(--firmware-out "$run/module-firmware.bin")
    [ -n "$fault" ] && sim_flags+=(--fault "$fault")
    # The image the model "GS123" names: "\SDMMC\GS123-*.bin".
    mkdir -p "$VELKA_ROOT/SDMMC"
    head -c 20000 /dev/urandom >"$VELKA_ROOT/SDMMC/GS123-V1.6.bin"
    cp "$VELKA_ROOT/SDMMC/GS123-V1.6.bin" "$run/image-sent.bin"
fi
velka_start_simulator --profile VelkaGUI --set version=15 --set name=GS123 "${sim_flags[@]}" \
    ${scenario:+--scenario "$scenario"}

velka_start_program VelkaGUI
velkagui=$program
velka_say "run-velkagui: velka-sim on $run/com4, VelkaGUI pid $velkagui; trace in $VELKA_TRACE"

# The shell's request: the full screen ($1 = 1) or not (0).
show() {
    velka_tool "WM_SH_VELKASHOW $1 was not posted" "$run/bin/velka-msg" post WM_SH_VELKASHOW "$1" 0 >/dev/null
}

# Each mark of the drive: its name, the log line of the last frame before it
# and how many times that frame was sent by then.
drive_marks() {
    awk '/^can /{ split($2, f, "#"); b = ""
                  for (i = 1; i <= length(f[2]); i += 2) b = b (i > 1 ? " " : "") substr(f[2], i, 2)
                  key = "module 3" f[1] " [" b "]"; seen[key]++; last = key; times = seen[key] }
         /# mark:/{ name = $0; sub(/.*# mark: */, "", name); print name "\t" last "\t" times }' "$scenario"
}

# True once velka-sim's log holds line $1 at least $2 times.
sent() {
    awk -v line="$1" -v times="$2" 'index($0, line) { ++n } END { exit n < times }' "$run/velka-sim.log"
}

# True when VelkaGUI's window list holds a line matching $1.
listed() {
    timeout -k 2 15 "$run/bin/velka-display" --pid "$velkagui" list >"$run/windows.txt" 2>/dev/null \
        && grep -qE "$1" "$run/windows.txt"
}

# The shell's request for the full screen, until the program's window fills it.
shown_full() {
    show 1
    listed ' 0 -71 [0-9]+ 551 topmost VELKA'
}

# True once the service dialog's trace names the download's end.
download_ended() {
    grep -qsE 'SYSCTRL_DLG : (화일전송을 완료하였습니다.|화일전송에 실패 했습니다.|화일전송이 중지되었습니다.)' \
        "$VELKA_TRACE"
}

# The service dialog over the full screen: the corner held past its 3 s, then
# button 1001. Template 190 sits at screen (0, 0); the button's centre, at
# dialog units (237, 14), is (593, 33) in the dialog font's 10 x 19 units.
download_run() {
    # The shell asks for the full screen once the program's window is there.
    velka_wait 60 "VelkaGUI took no full screen within {s} s" shown_full
    # The corner is client (0, 71, 60, 60): screen y = client y - 71.
    velka_tool "the service corner took no press" \
        "$run/bin/velka-display" --pid "$velkagui" touch 10 10 --hold 3500 >/dev/null
    # The dialog asks the module again and shows, untitled at (0, 0) above the overlay.
    velka_wait 60 "no service dialog within {s} s of the corner's press" \
        listed '^window [^ ]+ 0 0 [0-9]+ [0-9]+ topmost $'
    velka_say "run-velkagui: windows, topmost last (the service dialog at 0 0):"
    velka_tool "no window list" "$run/bin/velka-display" --pid "$velkagui" list
    velka_snapshot service-dialog
    velka_tool "button 1001 took no touch" "$run/bin/velka-display" --pid "$velkagui" touch 593 33 >/dev/null
    velka_wait 120 "the download did not end within {s} s" download_ended
    sleep 1.5 # the last poll, the image's fate and the link's restart
    velka_snapshot service-dialog-done
    velka_say "run-velkagui: status texts:"
    sed -n 's/.*SYSCTRL_DLG : //; T; s/\r//g; p' "$VELKA_TRACE" >"$run/status-texts.txt"
    velka_print "$run/status-texts.txt"
    local image=$VELKA_ROOT/SDMMC/GS123-V1.6.bin
    if [ -e "$image" ]; then
        velka_say "run-velkagui: the image is kept in $image"
    else
        velka_say "run-velkagui: the image was deleted from $VELKA_ROOT/SDMMC"
    fi
    if cmp -s "$run/image-sent.bin" "$run/module-firmware.bin"; then
        velka_say "run-velkagui: the module's copy $run/module-firmware.bin equals the image"
    else
        velka_fail "the download failed: the module holds no complete copy ($run/module-firmware.bin)"
    fi
    velka_close_program "$velkagui" 600
}

if velka_window "$velkagui"; then
    :
elif [ "$download" = 1 ]; then
    download_run
elif [ "${VELKA_DRIVE:-0}" = 1 ]; then
    # The shell asks for the full screen at each audio screen, and lets go
    # before the climate unit asks for its bar.
    drive_marks >"$run/marks.txt"
    while IFS=$'\t' read -r name line times; do
        [ "$name" != climate-bar ] || show 0
        velka_wait 60 "the drive's mark $name was not reached within {s} s" sent "$line" "$times"
        [ "$name" = climate-bar ] || show 1
        sleep 0.7
        velka_snapshot "$name"
    done <"$run/marks.txt"
    velka_close_program "$velkagui" 600
    velka_say_snapshots
else
    # One snapshot a second through the drive: the bar first, then the full screen.
    for ((second = 1; second <= 16; second++)); do
        sleep 1
        printf -v n screen-%02d "$second"
        velka_snapshot "$n"
    done
    # The shell asks for the full screen; the FM key is touched and held.
    show 1
    sleep 0.3
    velka_tool_start "$run/bin/velka-display" --pid "$velkagui" touch 171 376 --hold 1000
    touch=$tool_pid
    sleep 0.5
    velka_snapshot fm-pressed
    velka_tool_wait "$touch" "the FM key took no touch" >/dev/null
    sleep 0.5
    velka_snapshot fm-released
    velka_say "run-velkagui: registry:"
    velka_tool "no registry" "$run/bin/velka-reg" dump 'HKEY_LOCAL_MACHINE\SOFTWARE\SORBEL'
    velka_close_program "$velkagui" 600
    velka_say_snapshots
    velka_say "run-velkagui: broadcasts:"
    velka_print "$run/broadcasts.log"
fi
velka_say "run-velkagui: simulator log $run/velka-sim.log"
velka_finish
