#!/bin/sh
# Runs each program of the suite on the files in this folder; `make demo`.
BIN=${BIN:-build/bin}
EX=$(dirname "$0")

show() {
    printf '\n$ %s\n' "$*"
    sh -c "$*"
}

export PATH="$BIN:$PATH"
[ -x "$BIN/tailcalc" ] && show "tailcalc p z 1.96" && show "tailcalc -v c t 10 0.05" && show "cat $EX/tailcalc.requests" && show "tailcalc -v -s 1 < $EX/tailcalc.requests"
[ -x "$BIN/pairorder" ] && show "pairorder -r Quiet Music Noise < $EX/pairorder.dat"
[ -x "$BIN/pairorder" ] && show "cut -d' ' -f1,2 $EX/pairorder.dat | pairorder Quiet Music"
[ -x "$BIN/pairorder" ] && show "tr -s ' ' '\\n' < $EX/pairorder.dat | gridify 3 | pairorder -s Quiet Music Noise"
[ -x "$BIN/grouporder" ] && show "grouporder -p -r placebo low high < $EX/grouporder.dat"
[ -x "$BIN/pickrow" ] && show "pickrow -n 3 1 5-4 < $EX/words.txt"
[ -x "$BIN/gridify" ] && show "gridify 4 < $EX/words.txt"
exit 0
