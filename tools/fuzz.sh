#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs a campaign of each:
#   tools/fuzz.sh [seconds per target] [target ...]
# Two targets run at a time. New inputs go to build-fuzz/corpus/<target>/
# (seeded from fuzz/corpus/<target>/), crashing inputs and hangs (over 5 s)
# to build-fuzz/findings/<target>/, and a summary per target to
# build-fuzz/fuzz-summary.txt: inputs run, crashes, hangs, memory peak.
#   TRESK_FUZZ_TIMEOUT   seconds after which one input counts as a hang
#                        (default 5; a loaded machine may need more)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
shift || true

bash "$here/tools/setup.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESK_FUZZ=ON -DTRESK_BUILD_TESTS=OFF -DTRESK_TEST_HOOKS=ON -DTRESK_SANITIZE=address,undefined >/dev/null
cmake --build "$here/build-fuzz" --target tresk_fuzz_targets -j "${TRESK_FUZZ_JOBS:-3}"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    targets=($(cd "$here/fuzz/corpus" && ls))
fi

out="$here/build-fuzz"
summary="$out/fuzz-summary.txt"
: > "$summary"

run_one() {
    local t="$1"
    local corpus="$out/corpus/$t" findings="$out/findings/$t" log="$out/logs/$t.log"
    mkdir -p "$corpus" "$findings" "$out/logs"
    cp -n "$here/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
    ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=1024" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$out/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout="${TRESK_FUZZ_TIMEOUT:-5}" -rss_limit_mb=1024 \
            -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 > "$log" 2>&1 || true
    local runs peak crashes hangs
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    peak="$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
    crashes="$(ls "$findings" | grep -c '^crash-\|^oom-\|^leak-' || true)"
    hangs="$(ls "$findings" | grep -c '^timeout-\|^slow-unit-' || true)"
    printf '%-22s inputs %-9s crashes %-3s hangs %-3s peak %s MB\n' "$t" "${runs:-?}" "$crashes" "$hangs" "${peak:-?}" >> "$summary"
}

# Two at a time: the machine is shared.
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    run_one "${targets[i]}" &
    if [ $((i + 1)) -lt ${#targets[@]} ]; then
        run_one "${targets[i + 1]}" &
    fi
    wait
done

cat "$summary"
