#!/usr/bin/env bash
# Starts velka-scene headless, drives it with velka-display and ends it with SIGTERM.
# usage: scene_test.sh VELKA_SCENE VELKA_DISPLAY
set -u
scene=$1
display=$2
work=$(mktemp -d)
trap 'kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work VELKA_SNAPSHOT=$work VELKA_DISPLAY=headless VELKA_TRACE=$work/trace.log

fail() { echo "FAIL: $*"; cat "$work/trace.log" 2>/dev/null; exit 1; }
# The waits last until their state comes, together at most half the CTest
# TIMEOUT (CMakeLists.txt): a stuck scene fails with its reason, a slow one on a
# loaded machine is waited for (a count of tries let the TIMEOUT end it first).
deadline=$((SECONDS + 120))
until_true() {
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
listed() { "$display" --pid $pid list > "$work/list" 2>/dev/null && grep -q "$1" "$work/list"; }
gone() { ! kill -0 $pid 2>/dev/null; }

"$scene" --help | grep -q "^Usage: velka-scene" || fail "--help"
"$scene" --bogus 2>/dev/null; [ $? = 2 ] || fail "an argument was not refused"

"$scene" &
pid=$!
until_true listed "0 -48 800 528"
grep -q "0 -48 800 528 topmost VELKA" "$work/list" || fail "scene window not listed: $(cat "$work/list")"

"$display" --pid $pid snapshot full.png | grep -q "^ok .*full.png$" || fail "snapshot"
[ -s "$work/full.png" ] || fail "no full.png"

# The blue hide button sits at window (699, 61), that is screen (699, 13).
"$display" --pid $pid touch 720 32 | grep -q "^ok 0x[0-9a-f]* 720 80$" || fail "touch"
until_true listed "0 432 800 48" || fail "bar not shown: $(cat "$work/list")"
grep -q "scene : touch 720 80" "$work/trace.log" || fail "touch not traced"

# The program's refusal is velka-display's reason, on stderr.
"$display" --pid $pid bogus 2> "$work/bad" && fail "bad command accepted"
grep -q "^velka-display: unknown command" "$work/bad" || fail "no error line"

kill -TERM $pid
until_true gone || fail "still running after SIGTERM"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status"
grep -q "DISPLAY : close requested" "$work/trace.log" || fail "close not traced"
echo "scene end to end: ok"
