#!/bin/sh
# Runs every fuzz harness of a fuzzing build for FUZZ_SECONDS seconds each,
# with a limit of TIMEOUT seconds for one input (fuzz/README). The program
# harnesses start from seeds made of the command-line test tables, the
# others from their committed seeds in fuzz/seeds/NAME/. Prints each
# harness's run count and rate; fails if any harness found a crash.
set -u
BUILD=${1:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TIMEOUT=10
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
# The program harnesses run every input inside one process; first make sure
# that a run there prints what it prints in a fresh process (every run
# compared), and that state it cannot put back is caught. The clean run
# mutates its corpus; what leaks is switched on from the environment, out
# of the fuzzer's reach.
self="$BUILD/selftest"
rm -rf "$self"
mkdir -p "$self/corpus" "$self/artifacts"
printf 'a\001xy' > "$self/corpus/1"
printf '\001e' > "$self/corpus/2"
printf 'b\000c\001x1' > "$self/corpus/3"
printf 'leak\001ab' > "$self/leak"
if ! env -u SUITE_SELFTEST_LEAK SUITE_FUZZ_CHECK_EVERY=1 "$BUILD/bin/harness_selftest" -max_total_time=5 -seed=1 \
        -artifact_prefix="$self/artifacts/" "$self/corpus" >"$self/clean.log" 2>&1 ||
        grep -q 'now runs in a fresh process' "$self/clean.log"; then
    echo "harness_selftest: runs in one process differ from fresh ones; see $self/clean.log"
    exit 1
fi
if SUITE_SELFTEST_LEAK=1 SUITE_FUZZ_CHECK_EVERY=1 "$BUILD/bin/harness_selftest" -runs=2 \
        -artifact_prefix="$self/artifacts/" "$self/leak" >"$self/leak.log" 2>&1 ||
        ! grep -q 'differs from the same run in a fresh process' "$self/leak.log"; then
    echo "harness_selftest: state left from one run to the next went unnoticed; see $self/leak.log"
    exit 1
fi
echo "harness_selftest: runs in one process match fresh ones"

status=0
for harness in "$BUILD"/bin/fuzz_*; do
    name=${harness##*/fuzz_}
    corpus="$BUILD/corpus/$name"
    mkdir -p "$corpus"
    # The committed seeds, and the inputs that once failed (`make test`
    # replays both through the harness's check).
    for old in "$SRC"/fuzz/seeds/"$name"/* "$SRC"/fuzz/regressions/"$name"-*; do
        [ -f "$old" ] && cp "$old" "$corpus/"
    done
    log="$BUILD/fuzz_$name.log"
    "$harness" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=4096 \
        -artifact_prefix="$BUILD/artifacts/$name-" "$corpus" >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1)
    rate=$(echo "$runs" | awk '$5 > 0 { printf " (%d runs a second)", $2 / $5 }')
    if [ $rc -eq 0 ]; then
        echo "fuzz_$name: clean: ${runs:-no run count}${rate}"
    else
        echo "fuzz_$name: FAILED (status $rc); see $log and $BUILD/artifacts/"
        status=1
    fi
done
exit $status
