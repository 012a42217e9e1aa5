#!/bin/bash
# Checks the packages that packaging/all.sh made in build/: lintian passes
# the .deb, each zip carries the licence with CR LF line ends, the FreeDOS
# package has upper-case 8.3 names, its LSM fields and its files where its
# package tools want them, the .deb and the tarball hold the shell examples
# as written, the tarball the static programs as built and nothing else,
# and a second build of the same commit, in another
# folder under another clock and umask, gives the same bytes in every
# program and package.
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs of each home and everything in build/packages.
products() {
    (cd "$1" && ls build/default/flank build/default/pickone \
        build/static/flank build/static/pickone \
        build/dos/FLANK.COM build/dos/PICKONE.COM \
        build/windows/flank.exe build/windows/pickone.exe &&
        find build/packages -maxdepth 1 -type f | sort)
}

echo "=== lintian"
lintian --display-info --fail-on error,warning build/packages/*.deb

echo "=== examples in the .deb"
deb=$(ls build/packages/*.deb)
examples_folder=./usr/share/doc/flank-pickone/examples
for example in examples/*.sh; do
    name=$(basename "$example")
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "$examples_folder/$name" | cmp - "$example"
    echo "$examples_folder/$name in $(basename "$deb")"
done

echo "=== licence in the zips"
crlf_licence=$(mktemp)
trap 'rm -f "$crlf_licence"' EXIT
sed 's/$/\r/' LICENSE > "$crlf_licence"
for entry in dos.zip:LICENSE.TXT windows.zip:LICENSE.txt; do
    zip_file=build/packages/flank-pickone-*-${entry%%:*}
    unzip -p $zip_file "${entry#*:}" | cmp - "$crlf_licence"
    echo "${entry#*:} in $(basename $zip_file)"
done

echo "=== FreeDOS package"
python3 tests/freedos_package.py --layout build/dos build/packages/FLANKPIK.ZIP

echo "=== tarball"
tarball=$(ls build/packages/flank-pickone-*-linux-*.tar.gz)
top=$(basename "$tarball" .tar.gz)
expected_entries="drwxr-xr-x root/root $top/
-rw-r--r-- root/root $top/LICENSE
-rw-r--r-- root/root $top/README
-rwxr-xr-x root/root $top/box.sh
-rwxr-xr-x root/root $top/flank
-rw-r--r-- root/root $top/flank.1
-rwxr-xr-x root/root $top/menu.sh
-rwxr-xr-x root/root $top/pickone
-rw-r--r-- root/root $top/pickone.1"
entries=$(tar -tvzf "$tarball" | awk '{print $1, $2, $6}')
if [ "$entries" != "$expected_entries" ]; then
    echo "$(basename "$tarball") holds:"
    echo "$entries"
    exit 1
fi
for member in flank pickone LICENSE flank.1 pickone.1 box.sh menu.sh; do
    case $member in
    flank | pickone) built=build/static/$member ;;
    *.1) built=man/$member ;;
    *.sh) built=examples/$member ;;
    *) built=$member ;;
    esac
    tar -xOzf "$tarball" "$top/$member" | cmp - "$built"
done
echo "$(basename "$tarball"): the static programs, pages, examples, LICENSE and README"

echo "=== second build"
if [ -n "$(git status --porcelain)" ]; then
    echo "check.sh: the second build is of HEAD; commit the changes first" >&2
    exit 1
fi
rebuild=$(mktemp -d /tmp/flank-pickone-rebuild.XXXXXX)
trap 'rm -f "$crlf_licence"; rm -rf "$rebuild"' EXIT
git clone --quiet --no-checkout . "$rebuild/src"
git -C "$rebuild/src" checkout --quiet --detach "$(git rev-parse HEAD)"
# Another clock: a year and a day ahead, where faketime is at hand.
clock=()
if command -v faketime > /dev/null; then
    clock=(faketime -f +366d)
elif [ "${CI:-}" = true ]; then
    echo "check.sh: faketime is missing" >&2
    exit 1
else
    echo "check.sh: no faketime; the second build runs under the same clock"
fi
# And a stricter umask, which must not reach the packages' file modes.
(umask 077 && "${clock[@]}" bash "$rebuild/src/packaging/all.sh") > "$rebuild/build.log" 2>&1 ||
    { cat "$rebuild/build.log"; exit 1; }

echo "=== comparison"
first=$(products .)
if [ "$first" != "$(products "$rebuild/src")" ]; then
    echo "the two builds made different files:"
    diff <(echo "$first") <(products "$rebuild/src") || true
    exit 1
fi
differ=0
for file in $first; do
    if cmp -s "$file" "$rebuild/src/$file"; then
        echo "same     $file"
    else
        echo "DIFFERS  $file"
        differ=1
    fi
done
exit $differ
