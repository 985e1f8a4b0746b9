#!/bin/sh
# Checks the manual pages: every page has the sections of a well-kept page
# in the usual order; mandoc -Tlint and groff -ww find nothing to report;
# no line renders wider than 80 columns. A check whose tool is missing is
# left out with a SKIP line (which tests/run.sh collects, and CI fails on);
# with neither tool the test is skipped (77).
#
# usage: manpages.sh [SOURCEDIR]
set -u
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd) || exit 2
sections="NAME SYNOPSIS DESCRIPTION OPTIONS EXIT_STATUS DIAGNOSTICS LIMITS EXAMPLES SEE_ALSO"
failed=0
ran=0

fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}

for page in "$root"/man/*.1; do
    name=$(basename "$page")
    got=$(sed -n 's/^\.SH  *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$page" | tr ' ' _ | tr '\n' ' ')
    [ "$got" = "$sections " ] || fail "$name: sections are: $got"
    prog=${name%.1}
    for other in tailcalc pairorder grouporder pickrow gridify; do
        [ "$other" = "$prog" ] && continue
        sed -n '/^\.SH SEE ALSO/,$p' "$page" | grep -q "^\.BR $other (1)" ||
            fail "$name: SEE ALSO does not name $other(1)"
    done
done

if command -v mandoc >/dev/null 2>&1; then
    ran=1
    out=$(mandoc -Tlint "$root"/man/*.1 2>&1)
    [ -z "$out" ] || fail "mandoc -Tlint:
$out"
    for page in "$root"/man/*.1; do
        wide=$(mandoc -Tascii -O width=80 "$page" | sed 's/.\x08//g' | awk 'length > 80')
        [ -z "$wide" ] || fail "$(basename "$page") renders wider than 80 columns (mandoc):
$wide"
    done
else
    echo "SKIP mandoc -Tlint: mandoc is not installed (Debian: apt-get install mandoc)"
fi

if command -v groff >/dev/null 2>&1; then
    ran=1
    for page in "$root"/man/*.1; do
        out=$(groff -man -ww -z "$page" 2>&1)
        [ -z "$out" ] || fail "groff -ww $(basename "$page"):
$out"
        wide=$(groff -man -Tascii -rLL=80n -P-cbou "$page" 2>/dev/null | awk 'length > 80')
        [ -z "$wide" ] || fail "$(basename "$page") renders wider than 80 columns (groff):
$wide"
    done
else
    echo "SKIP groff -ww: groff is not installed (Debian: apt-get install groff-base)"
fi

if [ "$ran" -eq 0 ]; then
    echo "neither mandoc nor groff is installed: only the sections were checked"
    [ "$failed" -eq 0 ] && exit 77
fi
[ "$failed" -eq 0 ]
