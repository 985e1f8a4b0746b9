#!/bin/sh
# tests/run.sh on small CTest projects of its own: it counts what ran, names
# every kind of skip, and under CI fails on any skip but an expected one.
# Each row is one project: the tests it holds (each a kind below), whether
# CI is set, the status run.sh must end with, and a line its output must hold.
#
# usage: skips.sh RUNSH
set -u
run=${1:?usage: skips.sh RUNSH}
work=$(mktemp -d "${TMPDIR:-/tmp}/skips.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

# What a test of each kind prints, and its exit status (77: CTest skips it).
script() {
    case $1 in
    unit.x) echo 'echo "[==========] 3 tests from 1 test suite ran. (0 ms total)"' ;;
    unit.y) cat <<'END'
echo "[  SKIPPED ] Suite.slow (0 ms)"
echo "[==========] 2 tests from 1 test suite ran. (0 ms total)"
echo "[  SKIPPED ] 1 test, listed below:"
echo "[  SKIPPED ] Suite.slow"
END
        ;;
    table) echo 'echo "2 passed, 0 failed"' ;;
    broken) echo 'echo "1 passed, 1 failed"; exit 1' ;;
    tool-missing) echo 'echo "SKIP mandoc -Tlint: mandoc is not installed"; exit 77' ;;
    unnamed) echo 'exit 77' ;;
    case-missing) echo 'echo "SKIP t.cases:3 [a read that fails]: strace is not installed"
echo "1 passed, 0 failed, 1 skipped"' ;;
    dynamic) echo 'echo "EXPECTED SKIP t.cases:9 [a memory limit]: prog is dynamically linked in this build"
echo "0 passed, 0 failed, 1 skipped (1 expected in this build)"; exit 77' ;;
    dynamic-and-missing) echo 'echo "EXPECTED SKIP t.cases:9 [a memory limit]: prog is dynamically linked in this build"
echo "SKIP t.cases:12 [a read that fails]: strace is not installed"
echo "0 passed, 0 failed, 2 skipped (1 expected in this build)"; exit 77' ;;
    esac
}

# The table's rows, bars without the blanks around them.
table() {
    sed 's/ *| */|/g' <<'END'
# what | CI | status | tests | a line of the output
every test ran | yes | 0 | unit.x table | 2 of 2 tests ran (3 unit tests, 2 command-line cases, 0 examples), nothing skipped
a skipped test, named by its own line | no | 0 | unit.x tool-missing | skipped: tool-missing: mandoc -Tlint: mandoc is not installed
the same under CI | yes | 1 | unit.x tool-missing | skipped: tool-missing: mandoc -Tlint: mandoc is not installed
a skipped test that says nothing | yes | 1 | unit.x unnamed | skipped: unnamed: not run (Skipped)
a case skipped in a table that passed | yes | 1 | unit.x case-missing | skipped: case-missing: t.cases:3 [a read that fails]: strace is not installed
a GoogleTest test skipped, named once | yes | 1 | unit.x unit.y | 2 of 2 tests ran (5 unit tests, 0 command-line cases, 0 examples), 1 skipped
no unit tests at all | yes | 1 | table | skipped: unit tests: GoogleTest was not found (Debian: apt-get install libgtest-dev)
an expected skip, listed | yes | 0 | unit.x dynamic | expected, not run: dynamic: t.cases:9 [a memory limit]: prog is dynamically linked in this build
an expected skip beside a plain one | yes | 1 | unit.x dynamic-and-missing | skipped: dynamic-and-missing: t.cases:12 [a read that fails]: strace is not installed
a failing test keeps CTest's status | no | 8 | unit.x broken | 2 of 2 tests ran (3 unit tests, 2 command-line cases, 0 examples), nothing skipped
END
}
table > "$work/table"

failed=0
n=0
while IFS='|' read -r what ci want tests expect; do
    case $what in '' | '#'*) continue ;; esac
    n=$((n + 1))
    dir=$work/$n
    mkdir -p "$dir/src"
    {
        echo 'cmake_minimum_required(VERSION 3.25)'
        echo 'project(skips NONE)'
        echo 'enable_testing()'
        for t in $tests; do
            script "$t" > "$dir/src/$t.sh"
            echo "add_test(NAME $t COMMAND sh $dir/src/$t.sh)"
            echo "set_tests_properties($t PROPERTIES SKIP_RETURN_CODE 77)"
        done
    } > "$dir/src/CMakeLists.txt"
    if ! cmake -S "$dir/src" -B "$dir/build" >"$dir/cmake.out" 2>&1; then
        echo "FAIL [$what]: cmake could not configure the project"
        sed 's/^/    /' "$dir/cmake.out"
        failed=$((failed + 1))
        continue
    fi
    if [ "$ci" = yes ]; then
        CI=true sh "$run" "$dir/build" 2 >"$dir/out" 2>&1
    else
        env -u CI sh "$run" "$dir/build" 2 >"$dir/out" 2>&1
    fi
    status=$?
    if [ "$status" -ne "$want" ] || ! grep -qxF -- "$expect" "$dir/out"; then
        echo "FAIL [$what]: expected status $want and the line: $expect"
        echo "  got status $status and:"
        sed 's/^/    /' "$dir/out"
        failed=$((failed + 1))
    fi
done < "$work/table"
echo "$n projects run, $failed failed"
[ "$n" -gt 0 ] && [ "$failed" -eq 0 ]
