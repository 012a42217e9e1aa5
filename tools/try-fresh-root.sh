#!/bin/bash
# try-fresh-root.sh [SUITE...]: tries HEAD as a newcomer would on a brand-new
# Debian of each suite (bookworm, trixie and sid without one). Builds a
# minimal root with mmdebstrap, runs the README's build and test commands
# there verbatim as a normal user with sudo, then the static tarball's
# install commands from its README, then the README's install, for that user
# and through sudo, then .ci/run as root in a clone of its own, and prints a
# table: for each step the packages it added, what apt fetched, the disk the
# root then takes (less the build folders, counted apart), its time and
# status. The test command and .ci/run each run TRIES times in a row (3
# unless set), the last of them on a busy machine (BUSY=1, tests/all.sh);
# FUZZ_SECONDS, if set, is passed on to each. Needs root, mmdebstrap and the Debian archive (MIRROR, by default
# the one this machine's apt sources name); takes many minutes, so it is no part of .ci/run. A failed
# try, or KEEP_ROOT=1, leaves the root and its logs behind.
set -euo pipefail
# In braces, so that bash reads it all before running: an edit meanwhile
# cannot change a try that is under way.
{

suites=("$@")
[ $# -gt 0 ] || suites=(bookworm trixie sid)
# The archive this machine's own apt uses, in either sources format.
host_mirror() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ ! -f "$file" ] || cat "$file"
    done | awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }
                $1 == "URIs:" { print $2 }' | { grep -v -- '-security' || true; } | sed -n 1p
}
mirror=${MIRROR:-$(host_mirror)}
if [ -z "$mirror" ]; then
    echo "$0: no Debian archive in this machine's apt sources: set MIRROR" >&2
    exit 2
fi
if [ "$(id -u)" != 0 ]; then
    echo "$0: needs root (mmdebstrap, chroot and mounts)" >&2
    exit 2
fi
command -v mmdebstrap > /dev/null || {
    echo "$0: needs mmdebstrap (apt-get install mmdebstrap)" >&2
    exit 2
}

source_dir=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$source_dir" rev-parse HEAD)
[ -z "$(git -C "$source_dir" status --porcelain)" ] ||
    echo "Uncommitted changes are left out: this tries HEAD, $commit"

user=newcomer
tries=${TRIES:-3}
case $tries in
'' | *[!0-9]* | 0)
    echo "$0: TRIES must be a number of 1 or more" >&2
    exit 2
    ;;
esac

# The environment of a step's try number N: the last is the busy one. A
# FUZZ_SECONDS set here goes to every try, for shorter ones.
try_environment() {
    [ -z "${FUZZ_SECONDS:-}" ] || echo "export FUZZ_SECONDS=$((FUZZ_SECONDS)); "
    [ "$1" != "$tries" ] || echo "export BUSY=1; "
}
# A step's name with its try: "test", or "test 2" and "test 3 busy" when
# there are more.
try_name() {
    local name=$1
    [ "$tries" = 1 ] || name+=" $2"
    [ "$2" != "$tries" ] || name+=" busy"
    echo "$name"
}

# The README's fenced block that follows a heading: its lines as one command.
readme_command() {
    awk -v heading="$1" '
        $0 == heading { found = 1; next }
        found && /^```sh$/ { inside = 1; next }
        inside && /^```$/ { exit }
        inside { printf "%s%s", (text ? "\n" : ""), $0; text = 1 }
    ' "$source_dir/README.md"
}
build_command=$(readme_command "## Build and try")
test_command=$(readme_command "## Test")
install_command=$(readme_command "## Install")
if [ -z "$build_command" ] || [ -z "$test_command" ] || [ -z "$install_command" ]; then
    echo "$0: the README's Build, Test and Install commands were not found" >&2
    exit 1
fi
# The static tarball's README: the indented block after "To install".
tarball_install=$(awk '/^To install/ { found = 1; next }
    found && /^  / { print substr($0, 3); inside = 1; next }
    inside { exit }' "$source_dir/packaging/README-Linux.txt")
if [ -z "$tarball_install" ]; then
    echo "$0: packaging/README-Linux.txt gives no install commands" >&2
    exit 1
fi

# A number of bytes as the README gives it.
size() {
    awk -v bytes="$1" 'BEGIN {
        if (bytes >= 1e9) printf "%.1f GB\n", bytes / 1e9
        else if (bytes >= 1e6) printf "%.0f MB\n", bytes / 1e6
        else if (bytes >= 1e3) printf "%.0f kB\n", bytes / 1e3
        else printf "%d B\n", bytes
    }'
}

# What apt says it fetched in a log ("Fetched 562 MB in 1min 3s"), in bytes.
fetched() {
    { grep -ao 'Fetched [0-9.,]* [kMG]\?B' "$1" || true; } | awk '
        { number = $2; gsub(",", "", number)
          total += number * ($3 == "kB" ? 1e3 : $3 == "MB" ? 1e6 : $3 == "GB" ? 1e9 : 1) }
        END { printf "%.0f\n", total }'
}

# The root's figures: packages installed, bytes of disk less the build
# folders, and the build folders'.
packages() {
    chroot "$root" dpkg-query -W -f='${db:Status-Status}\n' | grep -c '^installed$' || true
}
build_bytes() {
    { du -scb "$root/home/$user/flank-pickone/build" "$root/root/flank-pickone/build" 2> /dev/null || true; } |
        awk 'END { printf "%.0f\n", $1 + 0 }'
}
disk_bytes() {
    echo $(($(du -sxb "$root" | cut -f1) - $(build_bytes)))
}

# The table, a row for each step of each suite.
rows=()
any_failed=0

# step NAME COMMAND...: runs it with its output in a log, and records its
# figures, time and status; a failed step shows the end of its log.
step() {
    local name=$1 log=$work/${1// /-}.log start status=0 before=0 row
    shift
    echo "=== $suite: $name"
    [ ! -x "$root/usr/bin/dpkg-query" ] || before=$(packages)
    start=$SECONDS
    "$@" > "$log" 2>&1 < /dev/null || status=$?
    step_seconds=$((SECONDS - start)) step_packages=$(($(packages) - before))
    step_fetched=$(fetched "$log") step_disk=$(disk_bytes)
    row=$(printf '%-9s %-12s %8s %9s %9s %8s %7s  %s' "$suite" "$name" "+$step_packages" \
        "$([ "$name" = root ] && echo - || size "$step_fetched")" "$(size "$step_disk")" \
        "$(size "$(build_bytes)")" "$step_seconds" \
        "$([ "$status" = 0 ] && echo ok || echo "failed ($status)")")
    rows+=("$row")
    if [ "$status" != 0 ]; then
        failed=1 any_failed=1
        tail -n 40 "$log"
    fi
    return "$status"
}

# Runs a command in the root, in a mount and process namespace of its own so
# that the mounts and any process left behind (a Wine server) go with it.
in_root() {
    unshare --mount --pid --fork --kill-child --propagation private -- bash -c '
        root=$1
        shift
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        exec chroot "$root" "$@"
    ' in_root "$root" "$@"
}

as_user() {
    in_root su - "$user" -c "cd flank-pickone && $1"
}

# Each line is checked: set -e does not reach a function run under ||.
# A mirror frozen at a date (a snapshot) serves a sid whose Release file has
# expired, as sid's do within days: apt is told not to mind, in the root too.
make_root() {
    mmdebstrap --variant=apt --include=passwd,sudo \
        --aptopt='Acquire::Check-Valid-Until "false"' "$suite" "$root" "$mirror" &&
        cp /etc/resolv.conf "$root/etc/resolv.conf" &&
        chroot "$root" useradd --create-home --shell /bin/bash "$user" &&
        echo "$user ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user" &&
        chmod 440 "$root/etc/sudoers.d/$user" || return
    # The newcomer's copy, and CI's own clone where root owns every file.
    local clone
    for clone in "/home/$user/flank-pickone" /root/flank-pickone; do
        git clone --quiet --no-checkout "$source_dir" "$root$clone" &&
            git -C "$root$clone" checkout --quiet -B main "$commit" || return
    done
    chroot "$root" chown -R "$user:" "/home/$user/flank-pickone"
}

# A failed try keeps its root and logs for a look.
work=""
leave() {
    [ -n "$work" ] && [ -d "$work" ] || return 0
    if [ "$failed" = 0 ] && [ "${KEEP_ROOT:-}" != 1 ]; then
        rm -rf "$work"
    else
        echo "Root and logs stay in $work"
    fi
}
trap leave EXIT

summaries=()
for suite in "${suites[@]}"; do
    work=$(mktemp -d "${TMPDIR:-/tmp}/try-fresh-root-$suite.XXXXXX")
    root=$work/root
    failed=0
    echo "Trying $commit in a fresh $suite root"
    if step root make_root; then
        # What the README's two commands cost a newcomer, for its figures.
        base_disk=$step_disk
        step build as_user "$build_command" || true
        added=$step_packages download=$step_fetched time=$step_seconds
        step "$(try_name test 1)" as_user "$(try_environment 1)$test_command" || true
        added=$((added + step_packages)) download=$((download + step_fetched))
        summaries+=("$suite, the README's build and test commands:"
            "  +$added packages, $(size "$download") fetched, $(size $((step_disk - base_disk))) of disk,"
            "  $(size "$(build_bytes)") of build folders, $((time + step_seconds)) s")
        # The same command again, in a row: a test that passes only now and
        # then shows here.
        for ((try = 2; try <= tries; ++try)); do
            step "$(try_name test "$try")" as_user "$(try_environment "$try")$test_command" || true
        done
        # The try that ends the build command, as the newcomer saw it.
        locale_seen=$(as_user 'echo "LANG=${LANG-unset} LC_ALL=${LC_ALL-unset} LC_CTYPE=${LC_CTYPE-unset}"' ||
            echo "locale not known")
        summaries+=("  the try, with $locale_seen, printed:" "  $(tail -n 1 "$work/build.log")")
        # The tarball's install as its README gives it, through sudo, while
        # /usr/local/share/man/man1 is missing, as on a fresh system; what it
        # installed goes again, so that the README's install below starts
        # from the same /usr/local.
        printf '%s\n' "$tarball_install" > "$root/home/$user/tarball-install.sh"
        step tarball as_user "{ test ! -e /usr/local/share/man/man1 ||
                { echo 'man1 is there already: nothing to try'; false; }; } &&
            cmake --workflow --preset static-tarball > /dev/null &&
            rm -rf ~/tarball && mkdir ~/tarball &&
            tar -xzf build/packages/flank-pickone-*-linux-*.tar.gz -C ~/tarball &&
            (cd ~/tarball/flank-pickone-* && sudo sh -e ~/tarball-install.sh) &&
            test -x /usr/local/bin/flank && test -x /usr/local/bin/pickone &&
            test -f /usr/local/share/man/man1/flank.1 && test -f /usr/local/share/man/man1/pickone.1 &&
            sudo rm /usr/local/bin/flank /usr/local/bin/pickone /usr/local/share/man/man1/*.1 &&
            sudo rmdir /usr/local/share/man/man1" || true
        # The README's install for the user and, through sudo, for everyone;
        # after that the build folder must still be the user's alone, so that
        # packaging runs as the user; and man (from man-db) finds the pages.
        step install as_user "$install_command &&
            sudo cmake --install build/default --prefix /usr/local &&
            test -x ~/.local/bin/flank && test -x /usr/local/bin/pickone &&
            root_owned=\$(find build -user root) && echo \"\$root_owned\" && test -z \"\$root_owned\" &&
            sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y man-db > /dev/null &&
            man -w flank && man -w pickone &&
            bash packaging/all.sh" || true
        for ((try = 1; try <= tries; ++try)); do
            step "$(try_name ci "$try")" in_root su - -c "cd flank-pickone && $(try_environment "$try")bash .ci/run" ||
                true
        done
    fi
    leave
    work=""
done

echo
printf '%-9s %-12s %8s %9s %9s %8s %7s  %s\n' suite step packages fetched disk builds seconds status
printf '%s\n' "${rows[@]}"
printf '%s\n' "${summaries[@]}"
exit "$any_failed"
}
