#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments go to the program. With
# none, a first start opens the bundled example panel (later starts bring back
# the panels open when the program quit).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DTRESK_TEST_HOOKS=OFF >/dev/null
cmake --build "$here/build" --target TreskX

settings="${XDG_CONFIG_HOME:-$HOME/.config}/TreskX/TreskX.settings"
if [ $# -eq 0 ] && [ ! -e "$settings" ]; then
    set -- "$here/examples/Example.panel"
fi

exec "$here/build/TreskX" "$@"
