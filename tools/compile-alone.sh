#!/usr/bin/env bash
# Compiles every source that a build compiles in a batch (CMake's unity build)
# once more on its own, syntax only, with its target's flags: a file that
# leans on what its neighbours in the batch include or declare fails here.
# Sources outside batches already compile alone in the build itself, and so
# does a batch's first; a source first in one target's batch and later in
# another's is checked with the other's flags. A source in several targets
# is checked once.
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
# command JSON-escaped (\\ and \" only). A batch's first source is compiled
# as it stands alone already (nothing comes before it), so it needs no second
# run. For every other source, one NUL-separated triple: folder, source, its
# batch's command with the source in place of the batch and no object file.
# The number of sources in batches goes to $batched.
list=$(mktemp)
batched=$(mktemp)
checked=$(mktemp)
trap 'rm -f "$list" "$batched" "$checked"' EXIT
awk -v batched="$batched" '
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
    while ((got = (getline line < file)) > 0) {
        if (line !~ /^#include "/)
            continue
        sub(/^#include "/, "", line)
        sub(/"$/, "", line)
        if (!(line in sources)) {
            sources[line] = 1
            ++total
        }
        # The build compiles a batch as its first source alone; a source
        # is checked where it comes later, at the first such place found.
        if (++n == 1 || (line in base))
            continue
        later[++count] = line
        folder[line] = directory
        batch[line] = file
        base[line] = command
    }
    close(file)
    if (got < 0 || n == 0) {
        print "compile-alone: " (got < 0 ? "no " : "no source in ") file " (named in " FILENAME "): build first" > "/dev/stderr"
        failed = 1
        exit 2
    }
}
END {
    if (failed)
        exit 2
    print total + 0 > batched
    for (i = 1; i <= count; ++i) {
        source = later[i]
        run = base[source]
        sub(/ -o [^ ]+/, "", run)
        at = index(run, " -c " batch[source])
        if (at == 0) {
            print "compile-alone: unexpected command for " batch[source] > "/dev/stderr"
            exit 2
        }
        printf "%s%c%s%c%s -fsyntax-only %s%c", folder[source], 0, source, 0, substr(run, 1, at - 1), source, 0
    }
}
' "$database" >"$list"

count=$(tr -cd '\0' <"$list" | wc -c)
count=$((count / 3))
total=$(cat "$batched")
# A check that found nothing to check has not passed: the database is not
# the batched build's (a build with -DVELKA_UNITY=OFF needs no check).
if [ "$total" -eq 0 ]; then
    echo "compile-alone: FAILED: no batched source in $database: nothing checked"
    exit 2
fi

# Each source compiled alone adds a line to $checked: the count said is the
# count compiled, not the count listed.
check() {
    local directory=$1 source=$2 command=$3 out
    if ! out=$(cd "$directory" && eval "$command" 2>&1); then
        printf '%s does not compile alone:\n%s\n' "${source#"$PWD"/}" "$out"
        return 1
    fi
    echo "$source" >>"$checked"
}
export -f check
export checked
if ! xargs -0 -r -n 3 -P "$jobs" bash -c 'check "$@"' _ <"$list"; then
    echo "compile-alone: FAILED: a source does not compile outside its batch"
    exit 1
fi
done=$(wc -l <"$checked")
if [ "$done" -ne "$count" ]; then
    echo "compile-alone: FAILED: $done of $count sources compiled alone"
    exit 1
fi
echo "compile-alone: $total batched sources compile alone ($done compiled here, $((total - done)) first in their batch)"
