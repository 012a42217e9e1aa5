#!/bin/bash
# try-fresh-root.sh SUITE (bookworm, trixie, ...): tries HEAD as a newcomer
# would on a brand-new Debian. Builds a minimal root with mmdebstrap, runs the
# README's build and test commands there verbatim as a normal user with sudo,
# then its install, for that user and through sudo, then .ci/run as root in a
# clone of its own, and prints each step's time and status. Needs root, mmdebstrap and the Debian archive; takes many minutes,
# so it is no part of .ci/run. A failed try, or KEEP_ROOT=1, leaves the root
# and its logs behind.
set -euo pipefail
# In braces, so that bash reads it all before running: an edit meanwhile
# cannot change a try that is under way.
{

suite=${1:-}
if [ -z "$suite" ] || [ $# -ne 1 ]; then
    echo "usage: $0 SUITE   (a Debian suite such as bookworm or trixie)" >&2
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
work=$(mktemp -d "${TMPDIR:-/tmp}/try-fresh-root-$suite.XXXXXX")
root=$work/root
failed=0
# A failed try keeps its root and logs for a look.
leave() {
    if [ "$failed" = 0 ] && [ "${KEEP_ROOT:-}" != 1 ]; then
        rm -rf "$work"
    else
        echo "Root and logs stay in $work"
    fi
}
trap leave EXIT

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

names=()
seconds=()
statuses=()
# step NAME COMMAND...: runs it with its output in a log, and records its time
# and status; a failed step shows the end of its log.
step() {
    local name=$1 log=$work/$1.log start status=0
    shift
    echo "=== $name"
    start=$(date +%s)
    "$@" > "$log" 2>&1 < /dev/null || status=$?
    names+=("$name")
    seconds+=($(($(date +%s) - start)))
    statuses+=("$status")
    if [ "$status" != 0 ]; then
        failed=1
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
make_root() {
    mmdebstrap --variant=apt --include=passwd,sudo "$suite" "$root" &&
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

echo "Trying $commit in a fresh $suite root"
step root make_root || exit 1
step build as_user "$build_command" || true
step test as_user "$test_command" || true
# The README's install for the user and, through sudo, for everyone; after
# that the build folder must still be the user's alone, so that packaging
# runs as the user; and man (from man-db) finds the pages.
step install as_user "$install_command &&
    sudo cmake --install build/default --prefix /usr/local &&
    test -x ~/.local/bin/flank && test -x /usr/local/bin/pickone &&
    root_owned=\$(find build -user root) && echo \"\$root_owned\" && test -z \"\$root_owned\" &&
    sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y man-db > /dev/null &&
    man -w flank && man -w pickone &&
    bash packaging/all.sh" || true
step ci in_root su - -c 'cd flank-pickone && bash .ci/run' || true

echo "=== $suite: seconds, status"
for index in "${!names[@]}"; do
    printf '%-8s %6s  %s\n' "${names[index]}" "${seconds[index]}" \
        "$([ "${statuses[index]}" = 0 ] && echo ok || echo "failed (${statuses[index]})")"
done
exit "$failed"
}
