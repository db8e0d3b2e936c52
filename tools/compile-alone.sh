#!/usr/bin/env bash
# Compiles every source that a build compiles in a batch (CMake's unity build)
# once more on its own, syntax only, with its target's flags: a file that
# leans on what its neighbours in the batch include or declare fails here.
# Sources outside batches (or alone in theirs) already compile alone in the
# build itself. A source in several targets is checked once.
#
#   tools/compile-alone.sh [build folder (build)] [jobs (nproc)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
database=$build/compile_commands.json
if [ ! -f "$database" ]; then
    echo "compile-alone: no $database: build first"
    exit 2
fi

# CMake writes one "directory", "command" and "file" line per entry, the
# command JSON-escaped (\\ and \" only). For each batch of two or more, one
# NUL-separated triple per source: folder, source, the batch's command with
# the source in place of the batch and no object file.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
awk '
function unescape(s,    out, i, c) {
    out = ""
    for (i = 1; i <= length(s); ++i) {
        c = substr(s, i, 1)
        if (c == "\\") {
            ++i
            c = substr(s, i, 1)
        }
        out = out c
    }
    return out
}
function value(line) {
    sub(/^  "[a-z]+": "/, "", line)
    sub(/",?$/, "", line)
    return unescape(line)
}
/^  "directory": / { directory = value($0) }
/^  "command": / { command = value($0) }
/^  "file": / {
    file = value($0)
    if (file !~ /\/Unity\/unity_[0-9]+_cxx\.cxx$/)
        next
    n = 0
    while ((getline line < file) > 0) {
        if (line ~ /^#include "/) {
            sub(/^#include "/, "", line)
            sub(/"$/, "", line)
            sources[++n] = line
        }
    }
    close(file)
    if (n < 2)
        next
    base = command
    sub(/ -o [^ ]+/, "", base)
    idx = index(base, " -c " file)
    if (idx == 0) {
        print "compile-alone: unexpected command for " file > "/dev/stderr"
        exit 2
    }
    base = substr(base, 1, idx - 1) " -fsyntax-only "
    for (i = 1; i <= n; ++i) {
        if (sources[i] in seen)
            continue
        seen[sources[i]] = 1
        printf "%s%c%s%c%s%s%c", directory, 0, sources[i], 0, base, sources[i], 0
    }
}
' "$database" >"$list"

count=$(tr -cd '\0' <"$list" | wc -c)
count=$((count / 3))
if [ "$count" -eq 0 ]; then
    echo "compile-alone: no batched sources in $database (a build with -DVELKA_UNITY=OFF needs no check)"
    exit 0
fi

check() {
    local directory=$1 source=$2 command=$3 out
    if ! out=$(cd "$directory" && eval "$command" 2>&1); then
        printf '%s does not compile alone:\n%s\n' "${source#"$PWD"/}" "$out"
        return 1
    fi
}
export -f check
if ! xargs -0 -n 3 -P "$jobs" bash -c 'check "$@"' _ <"$list"; then
    echo "compile-alone: FAILED: a source does not compile outside its batch"
    exit 1
fi
echo "compile-alone: $count sources compile alone"
