#!/bin/sh
# Runs each program of the suite on the files in this folder; `make demo`.
# Stops with status 1, naming the command, as soon as a program is missing
# or any run of a program (in a pipeline too) ends with a non-zero status.
BIN=${BIN:-build/bin}
EX=$(dirname "$0")
PROGRAMS="tailcalc pairorder grouporder pickrow gridify"

die() {
    printf 'demo: %s\n' "$*" >&2
    exit 1
}

for p in $PROGRAMS; do
    [ -x "$BIN/$p" ] || die "no program $BIN/$p (build it with make)"
done

# Every program runs through a wrapper that notes a failure, so that a
# program failing inside a pipeline is caught like one at its end.
WRAP=$(mktemp -d "${TMPDIR:-/tmp}/demo.XXXXXX") || die "cannot make a temporary folder"
trap 'rm -rf "$WRAP"' EXIT
REAL=$(cd "$BIN" && pwd)
for p in $PROGRAMS; do
    cat > "$WRAP/$p" <<END
#!/bin/sh
"$REAL/$p" "\$@"
status=\$?
[ \$status -eq 0 ] || echo "$p \$* (status \$status)" >> "$WRAP/failed"
exit \$status
END
    chmod +x "$WRAP/$p"
done
export PATH="$WRAP:$PATH"

show() {
    printf '\n$ %s\n' "$*"
    sh -c "$*"
    status=$?
    if [ -s "$WRAP/failed" ] || [ $status -ne 0 ]; then
        [ -s "$WRAP/failed" ] && sed 's/^/demo: failed: /' "$WRAP/failed" >&2
        die "command failed (status $status): $*"
    fi
}

show "tailcalc p z 1.96"
show "tailcalc -v c t 10 0.05"
show "cat $EX/tailcalc.requests"
show "tailcalc -v -s 1 < $EX/tailcalc.requests"
show "tailcalc -e p z -5"
show "pairorder -r Quiet Music Noise < $EX/pairorder.dat"
show "cut -d' ' -f1,2 $EX/pairorder.dat | pairorder Quiet Music"
show "tr -s ' ' '\\n' < $EX/pairorder.dat | gridify 3 | pairorder -s Quiet Music Noise"
show "pairorder -H -t , < $EX/paired.csv"
show "grouporder -p -r placebo low high < $EX/grouporder.dat"
show "pickrow 1 2 < $EX/grouporder.dat | grouporder -x -2 placebo low"
show "pickrow -n 3 1 5-4 < $EX/words.txt"
show "gridify 4 < $EX/words.txt"
exit 0
