#!/usr/bin/env bash
# The main job: the module simulator on a pseudo-terminal with Tavrin attached.
# Both are built, but Tavrin does not load the bridge yet; until it does, this
# builds them and says how to run each.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
echo "run-main: build/bin/velka-sim and build/bin/Tavrin are built; Tavrin does not load the bridge yet."
echo "run-main: once it does, this starts the simulator on a pty and Tavrin on it (headless snapshots,"
echo "run-main: or VELKA_DISPLAY=sdl). Each runs alone now: see the README's sections on them."
