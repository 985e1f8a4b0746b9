#!/bin/sh
# Runs every test of a build through CTest, then says what ran and names
# everything that did not: a test CTest skipped, a table case or a check
# that its runner left out (a "SKIP" line in its output), a GoogleTest test
# skipped, and the unit tests as a whole where GoogleTest was not found. A
# skip is a test whose result nobody sees, so under CI (CI=true in the
# environment) any of them fails the run. An "EXPECTED SKIP" is a case that
# no build of this kind can run (a memory limit on a dynamically linked
# program); it is listed, and fails nothing.
#
# The tally of what ran is also left in BUILDDIR/Testing/tally.
#
# usage: run.sh BUILDDIR JOBS
set -u
build=$(cd "${1:?usage: run.sh BUILDDIR JOBS}" && pwd) || exit 2
jobs=${2:?usage: run.sh BUILDDIR JOBS}
case ${CI:-} in
    "" | false | 0) ci=0 ;;
    *) ci=1 ;;
esac
cd "$build" || exit 2
out=Testing/ctest.out
mkdir -p Testing
rm -f Testing/Temporary/LastTest.log Testing/tally

# CTest's own status, through the pipe that shows its output as it goes.
{ ctest --output-on-failure -j "$jobs"; echo $? > Testing/ctest.status; } | tee "$out"
status=$(cat Testing/ctest.status)

# Everything below reads CTest's summary and the log of every test's output
# (Testing/Temporary/LastTest.log); a log it cannot read fails the run
# rather than passing it unread.
log=Testing/Temporary/LastTest.log
report=$(awk -v ci="$ci" '
# CTest summary: "N% tests passed, F tests failed out of T" and the tests
# that did not run, one a line after "The following tests did not run:".
FNR == NR {
    if (match($0, /tests failed out of [0-9]+/))
        total = substr($0, RSTART + 20) + 0
    if ($0 ~ /^The following tests did not run:/) { inlist = 1; next }
    if (inlist && $0 ~ /^[ \t]+[0-9]+ - /) {
        name = $0
        sub(/^[ \t]+[0-9]+ - /, "", name)
        why = name
        sub(/ \([^()]*\)$/, "", name)
        sub(/.* \(/, "", why); sub(/\)$/, "", why)
        notrun[name] = why
        nnotrun++
        next
    }
    inlist = 0
    if ($0 ~ /Test +#[0-9]+: unit\./)
        units++
    next
}
# The log: a section per test, "N/T Test: NAME", its output between
# "Output:" and "<end of output>".
/^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); sections++; next }
/^Output:$/ { inout = 1; getline; next }
/^<end of output>$/ { inout = 0; next }
!inout { next }
/^SKIP / { skip[++nskip] = test ": " substr($0, 6); plain[test]++; next }
/^EXPECTED SKIP / { expect[++nexpect] = test ": " substr($0, 15); expected[test]++; next }
# GoogleTest names a skipped test twice: with its time as it goes, bare in
# the list at the end.
/^\[  SKIPPED \] [^ ]+$/ { skip[++nskip] = test ": " $4 " (GoogleTest skipped it)"; next }
/^[0-9]+ passed, [0-9]+ failed/ { cases += $1 + $3; next }
/^\[==========\] [0-9]+ tests? from .* ran\./ { unittests += $2; next }
/^[0-9]+ examples run, / { examples += $1; next }
END {
    if (total == 0 || sections != total) {
        printf "ERROR the test log holds %d tests, CTest ran %d: cannot tell what was skipped\n", sections, total
        exit
    }
    # A test that did not run is named by its own SKIP lines where it has
    # them; one that has none is named here.
    for (name in notrun)
        if (!(name in expected) && !(name in plain))
            skip[++nskip] = name ": not run (" notrun[name] ")"
    if (units == 0)
        skip[++nskip] = "unit tests: GoogleTest was not found (Debian: apt-get install libgtest-dev)"
    line = sprintf("%d of %d tests ran (%d unit tests, %d command-line cases, %d examples)",
                   total - nnotrun, total, unittests, cases, examples)
    if (nskip == 0 && nexpect == 0)
        line = line ", nothing skipped"
    if (nskip)
        line = line sprintf(", %d skipped", nskip)
    if (nexpect)
        line = line sprintf(", %d expected skip%s", nexpect, nexpect > 1 ? "s" : "")
    print "TALLY " line
    for (i = 1; i <= nexpect; i++) print "EXPECTED " expect[i]
    for (i = 1; i <= nskip; i++) print "SKIP " skip[i]
}' "$out" "$log" 2>&1)

if ! printf '%s\n' "$report" | grep -q '^TALLY '; then
    printf '%s\n' "${report:-cannot read $build/$log}" | sed 's/^ERROR //' >&2
    exit 1
fi
tally=$(printf '%s\n' "$report" | sed -n 's/^TALLY //p')
echo "$tally" > Testing/tally
echo "$tally"
printf '%s\n' "$report" | sed -n 's/^EXPECTED /expected, not run: /p'
skips=$(printf '%s\n' "$report" | sed -n 's/^SKIP /skipped: /p')
[ -n "$skips" ] && printf '%s\n' "$skips"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$skips" ] && [ "$ci" -eq 1 ]; then
    echo "CI runs every test: the skips above fail it (make test installs the tools, as root on Debian)" >&2
    exit 1
fi
exit 0
