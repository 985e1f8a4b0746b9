#!/bin/sh
# The tools the tests use beyond a compiler and CMake: GoogleTest (the unit
# tests), mandoc and groff (the manual pages' checks) and strace (the cases
# where a read fails). On Debian as root, whatever is missing is installed
# (one apt-get update first, only then); elsewhere, or with --no-install,
# one line says what is left out and how to install it. A tool that cannot
# be had never stops the build: the tests that need it are skipped, and
# tests/run.sh names them (and fails them under CI).
#
# usage: tools.sh [--no-install] LOGDIR
set -u
install=1
if [ "${1:-}" = --no-install ]; then
    install=0
    shift
fi
logdir=${1:?usage: tools.sh [--no-install] LOGDIR}

# What is missing, as Debian packages and as the names people know. The
# groff command and its man macros are in groff-base; the groff package
# would add X11 and PostScript devices that no check uses.
packages=""
tools=""
them=it
need() {
    [ -n "$packages" ] && them=them
    packages="$packages $1"
    tools="$tools, $2"
}
printf '#include <gtest/gtest.h>\n' | ${CXX:-c++} -std=c++17 -E -x c++ - >/dev/null 2>&1 ||
    need libgtest-dev GoogleTest
command -v mandoc >/dev/null 2>&1 || need mandoc mandoc
command -v groff >/dev/null 2>&1 || need groff-base groff
command -v strace >/dev/null 2>&1 || need strace strace
[ -n "$packages" ] || exit 0
packages=${packages# }
tools=${tools#, }

debian=0
[ -f /etc/debian_version ] && command -v apt-get >/dev/null 2>&1 && debian=1
if [ "$install" -eq 0 ] || [ "$debian" -eq 0 ] || [ "$(id -u)" -ne 0 ]; then
    if [ "$debian" -eq 0 ]; then
        how="install $them with the system's package manager"
    elif [ "$install" -eq 0 ]; then
        how="apt-get install $packages, or make test without NO_INSTALL=1 as root"
    else
        how="as root: apt-get install $packages"
    fi
    echo "not installed: $tools; the tests that use $them are skipped ($how)"
    exit 0
fi

echo "installing what the tests use: $packages (apt-get, as root; make test NO_INSTALL=1 does not)"
mkdir -p "$logdir"
log=$logdir/apt-get.log
export DEBIAN_FRONTEND=noninteractive
# Another apt may be at work (a second build, the system's own updates):
# the install waits for dpkg's lock, and an update that finds the package
# lists locked tries again, for up to ten minutes either way.
waited=0
until apt-get -q -o DPkg::Lock::Timeout=600 update >"$log" 2>&1; do
    if grep -q 'Could not get lock' "$log" && [ "$waited" -lt 600 ]; then
        sleep 5
        waited=$((waited + 5))
        continue
    fi
    break
done
# shellcheck disable=SC2086 # one word per package
if ! apt-get -q -y -o DPkg::Lock::Timeout=600 install --no-install-recommends $packages \
        >>"$log" 2>&1; then
    echo "could not install $packages (apt-get's output: $log); the tests that use $them are skipped"
fi
exit 0
