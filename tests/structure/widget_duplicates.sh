#!/usr/bin/env bash
# Each widget family is written once: the ten largest pairs of repeated code
# in the tree hold none inside widgets/.
#   widget_duplicates.sh <source folder>
set -u
src="$1"

if ! command -v duplicates >/dev/null; then
    # ctest reports this code as a skip (SKIP_RETURN_CODE), never as a pass.
    echo "SKIP: the duplicates tool is not installed"
    exit 77
fi

rows="$(cd "$src" && duplicates --most 10 --seconds 300)"
echo "$rows"

if echo "$rows" | grep -q '^incomplete:'; then
    echo "FAIL: the listing did not read the whole tree"
    exit 1
fi

if echo "$rows" | grep -qE '^D[0-9]+ widgets/[^ ]+ ~ widgets/'; then
    echo "FAIL: a pair inside widgets/ is among the ten largest"
    exit 1
fi

echo "PASS"
