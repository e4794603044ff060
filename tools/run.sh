#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments go to the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DTRESK_TEST_HOOKS=OFF >/dev/null
cmake --build "$here/build" --target TreskX

exec "$here/build/TreskX" "$@"
