#!/bin/bash
# install-deps.sh build|test|bench: installs, on Debian or Ubuntu, what
# building (or building and running every test, or the benchmark too) needs
# and this machine lacks. The one list
# of packages, used by the README's commands and by CI.
set -euo pipefail

build_packages=(cmake g++ make)
# The tests of every home and the package checks.
test_packages=("${build_packages[@]}"
    python3 libgtest-dev googletest valgrind tmux mandoc groff-base man-db locales
    clang libclang-rt-dev g++-multilib dosbox wine wine64
    g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    zip unzip dpkg-dev file lintian faketime git ncurses-term ncurses-bin
    musl-tools qemu-user)
# Other processors: clang's cross sysroots and binutils, which install beside
# g++-multilib where the cross g++ packages would remove it.
for cross in aarch64-linux-gnu:arm64 arm-linux-gnueabihf:armhf s390x-linux-gnu:s390x; do
    test_packages+=("binutils-${cross%%:*}" "libstdc++-12-dev-${cross#*:}-cross")
done

case ${1-} in
build) wanted=("${build_packages[@]}") ;;
test) wanted=("${test_packages[@]}") ;;
# The benchmark's peers are built against curses.
bench) wanted=("${test_packages[@]}" libncurses-dev pkg-config) ;;
*)
    echo "usage: $0 build|test|bench" >&2
    exit 2
    ;;
esac

# The build tools count wherever they came from; the rest are asked of dpkg.
present() {
    case $1 in
    cmake | make) command -v "$1" ;;
    g++) command -v c++ || command -v g++ ;;
    *) [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ] ;;
    esac > /dev/null
}

if ! command -v apt-get > /dev/null || ! command -v dpkg-query > /dev/null; then
    # Only the build tools can be checked here; the tests skip what is missing.
    if [ "$1" = build ] && present cmake && present make && present g++; then
        exit 0
    fi
    echo "Not Debian or Ubuntu: install by hand what your system calls ${wanted[*]}"
    [ "$1" = test ] && exit 0
    exit 1
fi

missing=()
for package in "${wanted[@]}"; do
    present "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update
# Releases differ a little in their packages (older ones have no separate
# libFuzzer runtime): what the archive lacks is left out, and said so.
known=()
for package in "${missing[@]}"; do
    if apt-cache show "$package" > /dev/null 2>&1; then
        known+=("$package")
    else
        echo "Not in this release's archive, left out: $package"
    fi
done
echo "Installing ${known[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${known[@]}"
