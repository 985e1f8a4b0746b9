#!/bin/sh
# Runs every example of the README and of the manual pages as written, from
# the project root, against the built programs, and compares what it prints
# (standard output and standard error together, as a terminal shows them)
# with the output the document shows, byte for byte.
#
# An example is a line beginning with "$ " inside a ``` block of README.md
# or a .nf block of a page; the lines after it, up to the next "$ " line or
# the end of the block, are its output.
#
# usage: examples.sh BINDIR [SOURCEDIR]
set -u
bin=$(cd "${1:?usage: examples.sh BINDIR [SOURCEDIR]}" && pwd) || exit 2
root=$(cd "${2:-$(dirname "$0")/../..}" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/examples.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# Splits the documents into $work/N.cmd, N.exp (expected output) and N.at
# (file:line of the command).
awk -v work="$work" '
function flush() {
    if (n > 0) close(work "/" n ".exp")
}
function start(cmd) {
    flush()
    n++
    printf "%s", "" > (work "/" n ".exp")
    print cmd > (work "/" n ".cmd"); close(work "/" n ".cmd")
    print where > (work "/" n ".at"); close(work "/" n ".at")
    open = 1
    found[FILENAME] = 1
}
# The few roff escapes an example may hold, turned back into plain text.
function unroff(s,    out, c, d, name) {
    out = ""
    while ((i = index(s, "\\")) > 0) {
        out = out substr(s, 1, i - 1)
        c = substr(s, i + 1, 1)
        s = substr(s, i + 2)
        if (c == "-" || c == "\\" || c == "e") out = out (c == "-" ? "-" : "\\")
        else if (c == "&") ;
        else if (c == " ") out = out " "
        else if (c == "t") out = out "\t"
        else if (c == "f") {
            d = substr(s, 1, 1)
            s = substr(s, (d == "(") ? 4 : 2)
        } else if (c == "(") {
            name = substr(s, 1, 2); s = substr(s, 3)
            if (name == "aq") out = out "\047"
            else if (name == "dq") out = out "\""
            else if (name == "ha") out = out "^"
            else if (name == "ti") out = out "~"
            else bad = bad "\n" where ": unknown escape \\(" name
        } else bad = bad "\n" where ": unknown escape \\" c
    }
    return out s
}
FNR == 1 { inblock = 0; open = 0; isman = FILENAME ~ /\.1$/ }
{
    where = FILENAME ":" FNR
    if (isman) {
        if ($0 ~ /^\.nf/) { inblock = 1; open = 0; next }
        if ($0 ~ /^\.fi/) { inblock = 0; open = 0; next }
        if (!inblock || $0 ~ /^[.\047]/) next
        line = unroff($0)
    } else {
        if ($0 ~ /^```/) { inblock = !inblock; open = 0; next }
        if (!inblock) next
        line = $0
    }
    if (substr(line, 1, 2) == "$ ") start(substr(line, 3))
    else if (open) print line > (work "/" n ".exp")
}
END {
    flush()
    for (f = 1; f < ARGC; f++)
        if (!(ARGV[f] in found)) bad = bad "\n" ARGV[f] ": no examples found"
    if (bad != "") { print substr(bad, 2) > "/dev/stderr"; exit 1 }
    print n > (work "/count")
}' "$root/README.md" "$root"/man/*.1 || exit 1

count=$(cat "$work/count")
failed=0
i=1
while [ "$i" -le "$count" ]; do
    (cd "$root" && PATH="$bin:$PATH" sh -c "$(cat "$work/$i.cmd")") \
        >"$work/$i.got" 2>&1 </dev/null
    if ! cmp -s "$work/$i.exp" "$work/$i.got"; then
        failed=$((failed + 1))
        printf 'FAIL %s: $ %s\n' "$(cat "$work/$i.at")" "$(cat "$work/$i.cmd")"
        diff "$work/$i.exp" "$work/$i.got" | sed 's/^/    /'
    fi
    i=$((i + 1))
done
echo "$count examples run, $failed failed"
[ "$failed" -eq 0 ]
