#!/usr/bin/env bash
# The main job: the module simulator on a pseudo-terminal with Tavrin attached.
# Neither exists yet; this builds what there is and says so.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
echo "run-main: the simulator (velka-sim) and Tavrin are not built yet; once they are,"
echo "run-main: this starts the simulator on a pty and Tavrin (headless snapshots, or VELKA_DISPLAY=sdl)."
