#!/bin/sh
# Runs every fuzz harness of a fuzzing build for FUZZ_SECONDS seconds each.
# The program harnesses start from seeds made of the command-line test
# tables. Prints each harness's run count; fails if any harness found a crash.
set -u
BUILD=${1:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$BUILD/corpus" "$BUILD/artifacts"
"$BUILD/bin/clirun" --seeds "$BUILD/corpus" "$SRC"/tests/cli/*.cases >/dev/null || exit 1
# Request lines (leading byte 0) and probabilities (leading byte 1).
mkdir -p "$BUILD/corpus/tailcalc_request"
i=0
while IFS= read -r line; do
    i=$((i + 1))
    printf '\000%s' "$line" > "$BUILD/corpus/tailcalc_request/request-$i"
    printf '\001%s' "${line##* }" > "$BUILD/corpus/tailcalc_request/prob-$i"
done < "$SRC/examples/tailcalc.requests"
status=0
for harness in "$BUILD"/bin/fuzz_*; do
    name=${harness##*/fuzz_}
    corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
    # Inputs that once failed stay in the corpus (each is also a regular test case).
    for old in "$SRC"/fuzz/regressions/"$name"-*; do
        [ -f "$old" ] && cp "$old" "$corpus/"
    done
    log="$BUILD/fuzz_$name.log"
    "$harness" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$BUILD/artifacts/$name-" "$corpus" >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1)
    if [ $rc -eq 0 ]; then
        echo "fuzz_$name: clean: ${runs:-no run count}"
    else
        echo "fuzz_$name: FAILED (status $rc); see $log and $BUILD/artifacts/"
        status=1
    fi
done
exit $status
