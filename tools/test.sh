#!/usr/bin/env bash
# Sets up, builds the program, the tests and the benchmarks, and runs every
# test: the "unit" ones without a display, the "gui" ones under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DTRESK_TEST_HOOKS=ON ${TRESK_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build"

cd "$here/build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" ${TRESK_CTEST_ARGS:-}
