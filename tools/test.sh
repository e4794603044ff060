#!/usr/bin/env bash
# Sets up, builds the program, the tests and the benchmarks under
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/; any finding
# fails the test), and runs every test: the "unit" ones without a display, the
# "gui" ones under Xvfb. A build of the default configuration (in
# build-plain/: no unity batches, no sanitizer, no optimisation) makes the LV2 bundle for the
# host that cannot load a sanitized one, and every other unit of that
# configuration is compiled on its own for syntax only, so a file that does
# not include what it uses fails here. The test programs marked THREADS are
# built again with ThreadSanitizer (in build-tsan/) and run; that build runs
# beside the other stages from the set-up on, at the lowest priority, so that
# it has the builds' steps that use one core and the sanitizer tests' waits
# on the display and on their programs (the scheduler still gives it some
# time beside busy stages, which those stages' times then hold). The time of
# each stage is printed at the end.
#   TRESK_TEST_SANITIZE   sanitizers of the first build (default
#                         address,undefined,float-cast-overflow; empty for a plain build)
#   TRESK_SKIP_TSAN=1     leaves out the ThreadSanitizer run
# The compilers' number is held to the memory: one compiler of a sanitized
# unity batch takes up to about 2.4 GB, and the thread sanitizer's build runs
# beside the others, so it gets a third of what the memory allows and they
# get the rest. The tests use every core.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)"
compilers=$(( ${available_kb:-0} / (2 * 1024 * 1024) ))
[ "$compilers" -ge 2 ] || compilers=2
tsan_jobs=0
[ "${TRESK_SKIP_TSAN:-}" = 1 ] || tsan_jobs=$(( compilers / 3 > 0 ? compilers / 3 : 1 ))
[ "$tsan_jobs" -le "$jobs" ] || tsan_jobs=$jobs
build_jobs=$(( compilers - tsan_jobs ))
[ "$build_jobs" -le "$jobs" ] || build_jobs=$jobs
sanitize="${TRESK_TEST_SANITIZE-address,undefined,float-cast-overflow}"
build="$here/build-asan"
[ -n "$sanitize" ] || build="$here/build-test"

# stage <name>: the stage that starts now; the summary lists each one's time.
stages=()
stage_name=""
stage_start=$SECONDS
run_start=$SECONDS
stage() {
    if [ -n "$stage_name" ]; then
        stages+=("$(printf '%-38s %4d:%02d' "$stage_name" $(( (SECONDS - stage_start) / 60 )) $(( (SECONDS - stage_start) % 60 )))")
    fi
    stage_name="$1"
    stage_start=$SECONDS
    [ -z "$1" ] || echo "=== $1"
}
# summary [exit code]: the stage table; the code defaults to the exit's own.
summary() {
    local rc="${1:-$?}"
    stage ""
    echo "=== stage times (minutes:seconds), $jobs cores, $build_jobs compilers (thread sanitizer: $tsan_jobs)"
    printf '%s\n' "${stages[@]}"
    printf '%-38s %4d:%02d%s\n' "all" $(( (SECONDS - run_start) / 60 )) $(( (SECONDS - run_start) % 60 )) \
        "$([ "$rc" = 0 ] || echo "  (failed, exit $rc)")"
}
trap summary EXIT

stage "set-up"
bash "$here/tools/setup.sh"

tsan=""
if [ "${TRESK_SKIP_TSAN:-}" != 1 ]; then
    tsan="$here/build-tsan"
    tsan_log="$(mktemp)"
    # Without the plug-ins: none of these tests loads one, and the framework
    # is then built without the hosting classes. Its configuration runs at
    # the lowest priority too.
    set -m   # a process group of its own, stopped as one
    (
        trap - EXIT   # the stage table is the run's own
        nice -n 19 cmake -S "$here" -B "$tsan" -G Ninja -DTRESK_TEST_HOOKS=ON -DTRESK_UNITY_BUILD=ON -DTRESK_SANITIZE=thread \
            -DTRESK_PLUGIN=OFF >/dev/null &&
        exec nice -n 19 cmake --build "$tsan" --target tresk_thread_tests -- -j "$tsan_jobs"
    ) > "$tsan_log" 2>&1 &
    tsan_pid=$!
    set +m
    tsan_start=$SECONDS
    # A run that stops early stops the build too.
    trap 'rc=$?; kill -- "-$tsan_pid" 2>/dev/null; rm -f "$tsan_log"; summary "$rc"' EXIT
fi

stage "build: sanitizers ($(basename "$build"))"
cmake -S "$here" -B "$build" -G Ninja -DTRESK_TEST_HOOKS=ON -DTRESK_UNITY_BUILD=ON -DTRESK_SANITIZE="$sanitize" ${TRESK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -- -j "$build_jobs"

# The default configuration: its LV2 bundle serves the host that cannot take
# the sanitizer's runtime (the jalv check); the rest is compiled for syntax.
if [ -n "$sanitize" ]; then
    stage "build: default configuration"
    # Without optimisation: the proof needs no optimiser, and the bundle
    # works the same.
    cmake -S "$here" -B "$here/build-plain" -G Ninja \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" >/dev/null
    # The check's precompiled headers and generated sources are built here
    # too, beside the bundle's units.
    mapfile -t check_prerequisites < <(python3 "$here/tools/check_units.py" --prerequisites "$here/build-plain")
    cmake --build "$here/build-plain" --target TreskXPlugin_LV2 "${check_prerequisites[@]}" -- -j "$build_jobs"
    stage "check: default configuration's units"
    python3 "$here/tools/check_units.py" "$here/build-plain" "$build_jobs"
fi

stage "tests: sanitizers"
(cd "$build" && \
    ASAN_OPTIONS="detect_leaks=1" \
    LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" ${TRESK_CTEST_ARGS:-})

if [ -n "$tsan" ]; then
    stage "build: thread sanitizer (the rest)"
    tsan_status=0
    wait "$tsan_pid" || tsan_status=$?
    trap summary EXIT
    echo "the build took $(( SECONDS - tsan_start )) s, beside the stages above"
    if [ "$tsan_status" != 0 ]; then
        cat "$tsan_log"
        echo "=== the thread sanitizer build failed (exit $tsan_status)"
    else
        tail -n 1 "$tsan_log"
    fi
    rm -f "$tsan_log"
    [ "$tsan_status" = 0 ] || exit 1
    stage "tests: thread sanitizer"
    cd "$tsan"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --output-on-failure -j "$jobs" -L threads
fi
