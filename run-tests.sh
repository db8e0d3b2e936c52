#!/usr/bin/env bash
# Every test, as CI runs it: release (g++), ASan+UBSan with libFuzzer (clang),
# ThreadSanitizer (threaded tests), fuzz corpora plus a few seconds of fuzzing,
# each benchmark once, every batched source compiled alone (syntax only).
# `./run-tests.sh --quick` runs the release build only.
set -euo pipefail
usage() {
    printf '%s\n' "usage: ./run-tests.sh [--quick]" \
        "  every test: release, ASan+UBSan and TSan builds, fuzzing, benchmarks, each batched source alone" \
        "  --quick  the release build and its tests only"
}
quick=0
for argument in "$@"; do
    case $argument in
        --quick) quick=1 ;;
        -h | --help) usage && exit 0 ;;
        *)
            { echo "run-tests: unknown argument: $argument" && usage; } >&2
            exit 2
            ;;
    esac
done
# Before the traps: the script reads no `$(...)` once they are set (see
# tools/run-ending.sh); the stages, which have none, do the rest.
jobs=$(nproc)
here=$(dirname "$0")
# The builds and test runs are stages, ended with the run (docs/scripts.md);
# before the cd, as it starts this script again by $0.
# shellcheck source=tools/stages.sh
. "$here/tools/stages.sh"
cd "$here"
# shellcheck source=tools/build-lock.sh
. tools/build-lock.sh
# A few seconds a target, beside the last tests; the long runs are by hand.
fuzz_seconds=${VELKA_FUZZ_SECONDS:-5}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export VELKA_TRACE=${VELKA_TRACE:-off}
# Tests, fuzzers and benchmarks read the signature artwork, not the drawn pictures.
export VELKA_ART=signature
# A compiler cache makes a second run on the same machine quick; a fresh
# machine simply builds everything (and takes it up once setup installed it).
# shellcheck source=tools/compiler-cache.sh
. tools/compiler-cache.sh

started=$SECONDS
stage() {
    stages_say "== [$((SECONDS - started))s] $*"
    stage_start=$SECONDS
}
stage_done() { stages_say "   (took $((SECONDS - stage_start))s)"; }

# The jobs build the release tree too: one set-up and build of it at a time,
# until the release tests start.
build_lock_take run-tests
# The tests' temp folder, short: the scripts' tests keep sockets up to 86
# bytes below it, and a socket's path holds 107. With it the run's watcher,
# which ends the stages should the script be killed unseen.
stages_make_temp 21
mkdir -p build-logs
stage "setup"
# In the foreground: sudo may ask for a password (on the terminal itself).
# The lock stays here.
if ! tools/setup-deps.sh {build_lock_fd}>&- >build-logs/setup.log 2>&1; then
    stages_print build-logs/setup.log
    stages_fail 1 "setup (log build-logs/setup.log)"
fi
said=
{ read -r said <build-logs/setup.log; } 2>/dev/null || true
stages_say "   ${said:-setup: every package is there}; log build-logs/setup.log"
stage_done
. tools/compiler-cache.sh
# A cache that holds nothing yet (a fresh machine) fills in depend mode: a
# miss then costs no second preprocessing (6 % of a cold build on two cores),
# and a second run in this checkout hits as before; only another checkout
# misses what this run cached (unity files name their sources' full paths,
# and such a hit needs the preprocessor mode).
if [ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" = ccache ] && [ -z "${CCACHE_DEPEND:-}" ] \
    && ccache --print-stats 2>/dev/null | grep -x $'files_in_cache\t0' >/dev/null; then
    export CCACHE_DEPEND=1
fi

# Run from an `if`, where `set -e` is off: each check returns its failure.
format_check() {
    local files tests directives
    files=$(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^third_party/' || true)
    if [ -n "$files" ]; then
        # shellcheck disable=SC2086
        clang-format --dry-run --Werror $files || return
    fi
    # A using-directive at namespace scope reaches every file of its batch
    # (from an anonymous namespace too): a test names only the test
    # support's and the standard literals' so; others go into a function or
    # become declarations.
    tests=$(git ls-files -co --exclude-standard -- 'tests/*.h' 'tests/*.cpp' || true)
    # shellcheck disable=SC2086
    directives=$(grep -snE '^using namespace ' $tests | grep -vE 'using namespace (velka::test|std::([a-z]+_)?literals);' || true)
    if [ -n "$directives" ]; then
        echo "$directives"
        echo "format check: a using-directive at namespace scope in a test reaches its batch's other files"
        return 1
    fi
    # The scripts, by the shell's linter: the jobs' and this command's
    # endings lean on what it finds (an unquoted id, a lost status).
    files=$(git ls-files -co --exclude-standard -- '*.sh')
    # shellcheck disable=SC2086
    shellcheck -x $files
}
format_stage() {
    local log=build-logs/format-check.log
    if ! format_check >"$log" 2>&1; then
        cat "$log"
        return 1
    fi
    echo "   format check: clean; log $log"
}
stage "format check"
stage_run -f "format check (log build-logs/format-check.log)" format_stage
stage_done

# A preset's configure and build, its output in its log; a line with its
# steps, or what failed: ninja's failed step on, else cmake's whole word.
build_stage() {
    local log=build-logs/build-$1.log steps
    if ! (build_tree "$1" -j "$jobs") >"$log" 2>&1; then
        if grep -q '^FAILED: ' "$log"; then sed -n '/^FAILED: /,$p' "$log"; else cat "$log"; fi
        return 1
    fi
    steps=$(grep -Eo '^\[[0-9]+/[0-9]+\]' "$log" | tail -1 || true)
    steps=${steps#*/}
    steps="${steps%]} steps"
    ! grep -q '^ninja: no work to do' "$log" || steps="nothing to build"
    echo "   $1: $steps; log $log"
}
build() {
    stage "$1: configure and build"
    stage_run -f "$1 build (log build-logs/build-$1.log)" build_stage "$1"
    stage_done
}

run_tests() {
    local preset=$1 log=build-logs/tests-$1.log
    # The tests mostly wait on pseudo-terminals, timers and other processes:
    # more of them than cores at a time (the sanitizers need the CPU more).
    # At two a core the sanitizer stages kept a core idle and bounded the run.
    local test_jobs=$((jobs * 4))
    [ "$preset" != release ] && test_jobs=$((jobs * 3))
    # A temp folder of the stage's own (the test stages run one after
    # another): what a test leaves is named after it, and fuzzing beside it
    # never sees it.
    local temp=$stages_temp rc=0 left
    [ -n "$temp" ] || { echo "$preset tests: no temp folder" && return 1; }
    chmod 1777 "$temp" # as /tmp: a test acting as another user reaches its files
    TMPDIR=$temp ctest --preset "$preset" -j "$test_jobs" --output-on-failure >"$log" 2>&1 || rc=$?
    left=$(find "$temp" -mindepth 1 -maxdepth 1 -printf '%f\n' | head -20 || true)
    [ -z "$left" ] || echo "   $preset tests left in their temp folder: ${left//$'\n'/ }"
    find "$temp" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
    # A line for a green run; else everything but the passed tests' lines.
    if [ $rc = 0 ]; then
        echo "   $preset: $(grep -E '^[0-9]+% tests passed' "$log" || echo "no tests?"); log $log"
    else
        grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log" || true
    fi
    return $rc
}

# A test stage mostly waits, so the next build runs beside it; its output is
# printed whole once both are done.
tests_timed() {
    local began=$SECONDS
    run_tests "$1"
    echo "   ($1 tests took $((SECONDS - began))s)"
}
tests_beside_build() {
    local tested=$1 next=$2 log=build-logs/beside-$1.log rc=0 pid=''
    stage "$tested: tests (beside the $next build)"
    # A failed build ends the run; its tests go with it.
    apart pid tests_timed "$tested" >"$log" 2>&1
    build "$next"
    wait "$pid" || rc=$?
    stages_print "$log"
    [ $rc = 0 ] || stages_fail 1 "$tested tests (log build-logs/tests-$tested.log)"
}

build release
build_lock_release
if [ $quick -eq 1 ]; then
    stage "release: tests"
    stage_run -f "release tests (log build-logs/tests-release.log)" run_tests release
    stage_done
    stages_say "== quick run done in $((SECONDS - started))s; each stage's log in build-logs/"
    exit 0
fi
tests_beside_build release asan
tests_beside_build asan tsan

# Fuzzing keeps its seconds per target whatever else runs, so it goes beside
# the ThreadSanitizer tests (which mostly wait), at the lowest priority. So
# does compiling every batched source alone (syntax only, with the ASan
# build's flags and precompiled GoogleTest: clang's is the quicker), a step
# above it: that compiling bounds the stage, and fuzzing takes no longer for
# what it leaves.
mkdir -p build-asan/fuzz-work
rm -f build-asan/fuzz-work/*.failure
# Each target gets a temp folder of its own (TMPDIR, on tmpfs where there is
# one) and must leave it empty, and nothing named after its process in the
# shared ones.
fuzz_target() {
    local target=$1 name work log temp pid left
    name=$(basename "$target")
    work=build-asan/fuzz-work/$name
    log=build-asan/fuzz-work/$name.log
    rm -rf "$work" && mkdir -p "$work"
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    temp=$(mktemp -d "$fuzz_temp/$name.XXXXXX")
    # Only what is newer than the target's start is its own: a pid comes
    # round again, and an older file of that number is another's.
    touch "$temp/.started"
    TMPDIR=$temp nice -n 19 "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-asan/fuzz-work/$name-" "$work" >"$log" 2>&1 &
    pid=$!
    if ! wait "$pid"; then
        { tail -40 "$log"; echo "fuzz target $name failed"; } >"build-asan/fuzz-work/$name.failure"
        rm -rf "$temp"
        return 0
    fi
    left=$(
        find "$temp" -mindepth 1 -maxdepth 1 ! -name .started -printf '%f\n' || true
        find /tmp /dev/shm -maxdepth 1 -newer "$temp/.started" \( -name "*[-_.]$pid" -o -name "*[-_.]${pid}[-_.]*" \) \
            -print 2>/dev/null || true
    )
    rm -rf "$temp"
    if [ -n "$left" ]; then
        echo "fuzz target $name left behind: ${left//$'\n'/ }" >"build-asan/fuzz-work/$name.failure"
        return 0
    fi
    echo "   $name: $(grep -Eo 'Done [0-9]+ runs' "$log" | tail -1 || echo ok)"
}
fuzz_all() {
    local began=$SECONDS runs=build-logs/fuzz-runs.log
    fuzz_temp=$(mktemp -d /dev/shm/velka-fuzz.XXXXXX 2>/dev/null || mktemp -d)
    : >"$runs"
    for target in build-asan/fuzz/*; do
        if [ ! -f "$target" ] || [ ! -x "$target" ]; then continue; fi
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        fuzz_target "$target" >>"$runs" &
    done
    wait
    rm -rf "$fuzz_temp"
    echo "   $(wc -l <"$runs") fuzz targets ran ${fuzz_seconds}s each (took $((SECONDS - began))s); runs in $runs"
}

# The benchmarks mostly sleep (the idle ones watch a program for seconds):
# one short run each, beside the same tests, one after another.
bench_all() {
    local began=$SECONDS figures=build-logs/bench-figures.log count=0
    # The idle benchmarks watch a whole program for this long (60 s for figures).
    export VELKA_BENCH_IDLE_SECONDS=${VELKA_BENCH_IDLE_SECONDS:-5}
    : >"$figures"
    for bench in build/bench/* build/bin/bench_*; do # bench_graphics sits beside the programs
        if [ ! -f "$bench" ] || [ ! -x "$bench" ]; then continue; fi
        if ! "$bench" --benchmark_min_time=0.05 --benchmark_repetitions=1 >>"$figures" 2>&1; then
            tail -20 "$figures"
            echo "benchmark $bench failed"
            return 1
        fi
        count=$((count + 1))
    done
    echo "   $count benchmarks ran once each (took $((SECONDS - began))s); figures in $figures"
    # Debian's build of the library is made without NDEBUG.
    if grep -q 'Library was built as DEBUG' "$figures"; then
        echo "   (each says \"Library was built as DEBUG\": Google Benchmark's own code keeps its checks;"
        echo "   it runs between the timed loops, which are compiled with ours, so the figures stand)"
    fi
}

stage "tsan: tests, beside fuzzing (${fuzz_seconds}s each, $jobs at a time), every source alone and the benchmarks"
fuzz_pid='' alone_pid='' bench_pid='' tsan_pid=''
apart fuzz_pid fuzz_all >build-logs/fuzz.log 2>&1
compile_alone() {
    local began=$SECONDS
    nice -n 10 tools/compile-alone.sh build-asan "$jobs" || return 1
    echo "   (compiling alone took $((SECONDS - began))s)"
}
apart alone_pid compile_alone >build-logs/compile-alone.log 2>&1
apart bench_pid bench_all >build-logs/bench.log 2>&1
apart tsan_pid run_tests tsan
statuses=()
for pid in "$tsan_pid" "$fuzz_pid" "$alone_pid" "$bench_pid"; do
    status=0
    wait "$pid" || status=$?
    statuses+=("$status")
done
stages_print build-logs/fuzz.log build-logs/compile-alone.log build-logs/bench.log
fuzzed=(build-asan/fuzz-work/*.failure)
[ ! -e "${fuzzed[0]}" ] || { stages_print "${fuzzed[@]}" && stages_fail 1 "fuzzing (log ${fuzzed[0]%.failure}.log)"; }
failures=("tsan tests (log build-logs/tests-tsan.log)" "fuzzing (log build-logs/fuzz.log)"
    "each source alone (log build-logs/compile-alone.log)" "benchmarks (log build-logs/bench-figures.log)")
for stage in 0 1 2 3; do
    [ "${statuses[stage]}" = 0 ] || stages_fail 1 "${failures[stage]}"
done
stage_done

stages_say "== all tests passed in $((SECONDS - started))s; each stage's log in build-logs/"
