#!/bin/sh
# The runner ends a case past its time limit with every process the case
# started: a case that hangs, with a child left in the background, must
# fail as timed out within about its limit, and leave no process behind.
# The same for an expected output whose command hangs.
# usage: hang.sh CLIRUN BINDIR
set -u
CLIRUN=$1
BIN=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mark="4321.$$"   # a sleep of this many seconds is this test's own
cat > "$dir/hang.cases" <<END
[a case that hangs with a child in the background]
prog: pickrow
wrap: sh -c "sleep $mark & sleep $mark"
time-limit: 2

[an expected output whose command hangs]
prog: pickrow
args: 1
stdout-cmd: sleep $mark & sleep $mark
time-limit: 2
END
start=$(date +%s)
"$CLIRUN" "$BIN" "$dir/hang.cases" > "$dir/out" 2>&1
status=$?
took=$(( $(date +%s) - start ))
sleep 1   # a process killed a moment ago may still be on its way out
left=$(grep -l "[s]leep.$mark" /proc/[0-9]*/cmdline 2>/dev/null | wc -l)
fail=0
if [ $status -ne 1 ] || [ "$(grep -c 'timed out' "$dir/out")" -ne 2 ]; then
    echo "expected both cases to fail as timed out (status $status):"; cat "$dir/out"; fail=1
fi
if [ "$took" -gt 12 ]; then
    echo "two cases of 2 seconds took $took seconds"; fail=1
fi
if [ "$left" -ne 0 ]; then
    echo "$left processes of the cases are still running"; fail=1
    for f in $(grep -l "[s]leep.$mark" /proc/[0-9]*/cmdline 2>/dev/null); do
        p=${f#/proc/}; kill -9 "${p%/cmdline}" 2>/dev/null
    done
fi
[ $fail -eq 0 ] && echo "hung cases ended within their limits, nothing left running"
exit $fail
