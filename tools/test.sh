#!/usr/bin/env bash
# Sets up, builds the program, the tests and the benchmarks under
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/; any finding
# fails the test), and runs every test: the "unit" ones without a display, the
# "gui" ones under Xvfb (a plain build of the LV2 bundle, in build-plain/,
# serves the host that cannot load a sanitized one). Then the test programs
# marked THREADS are built again with ThreadSanitizer (in build-tsan/) and run.
#   TRESK_TEST_SANITIZE   sanitizers of the first build (default
#                         address,undefined,float-cast-overflow; empty for a plain build)
#   TRESK_SKIP_TSAN=1     leaves out the ThreadSanitizer run
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
sanitize="${TRESK_TEST_SANITIZE-address,undefined,float-cast-overflow}"
build="$here/build-asan"
[ -n "$sanitize" ] || build="$here/build-test"

bash "$here/tools/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DTRESK_TEST_HOOKS=ON -DTRESK_UNITY_BUILD=ON -DTRESK_SANITIZE="$sanitize" ${TRESK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"

# The LV2 bundle of a plain build, for the host that cannot take the
# sanitizer's runtime (the jalv check).
if [ -n "$sanitize" ]; then
    cmake -S "$here" -B "$here/build-plain" -G Ninja -DTRESK_UNITY_BUILD=ON -DTRESK_SANITIZE= >/dev/null
    cmake --build "$here/build-plain" --target TreskXPlugin_LV2
fi

(cd "$build" && \
    ASAN_OPTIONS="detect_leaks=1" \
    LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" ${TRESK_CTEST_ARGS:-})

if [ "${TRESK_SKIP_TSAN:-}" != 1 ]; then
    cmake -S "$here" -B "$here/build-tsan" -G Ninja -DTRESK_TEST_HOOKS=ON -DTRESK_UNITY_BUILD=ON -DTRESK_SANITIZE=thread >/dev/null
    cmake --build "$here/build-tsan" --target tresk_thread_tests
    cd "$here/build-tsan"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --output-on-failure -j "$jobs" -L threads
fi
