#!/usr/bin/env bash
# Sets up, builds the program, the tests and the benchmarks, and runs every
# test: the "unit" ones without a display, the "gui" ones under Xvfb. Then the
# test programs marked THREADS are built again with ThreadSanitizer and run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DTRESK_TEST_HOOKS=ON ${TRESK_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build"

(cd "$here/build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" ${TRESK_CTEST_ARGS:-})

if [ "${TRESK_SKIP_TSAN:-}" != 1 ]; then
    cmake -S "$here" -B "$here/build-tsan" -G Ninja -DTRESK_TEST_HOOKS=ON -DTRESK_SANITIZE=thread >/dev/null
    cmake --build "$here/build-tsan" --target tresk_thread_tests
    cd "$here/build-tsan"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --output-on-failure -j "$jobs" -L threads
fi
