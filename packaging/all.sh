#!/bin/bash
# Makes every package into build/packages: the Debian package of the POSIX
# build, the static Linux tarball, the DOS zip, the FreeDOS package and the
# Windows zip.
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack gives the .deb's ar members the modes its files got: fix them.
umask 022
for preset in deb static-tarball dos-zip windows-zip; do
    cmake --workflow --preset "$preset"
done
# CPack's External generator leaves its staging manifest beside each zip;
# it names the build folder and is no package.
rm -f build/packages/*.json
ls -l build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip build/packages/*.ZIP
