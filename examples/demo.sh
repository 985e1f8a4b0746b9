#!/bin/sh
# Runs each program of the suite on the files in this folder; `make demo`.
BIN=${BIN:-build/bin}
EX=$(dirname "$0")

show() {
    printf '\n$ %s\n' "$*"
    sh -c "$*"
}

export PATH="$BIN:$PATH"
[ -x "$BIN/pickrow" ] && show "pickrow -n 3 1 5-4 < $EX/words.txt"
[ -x "$BIN/gridify" ] && show "gridify 4 < $EX/words.txt"
exit 0
