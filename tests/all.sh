#!/bin/bash
# Builds every home and runs all of its tests: the README's test command.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in default asan time64 static aarch64 s390x armhf dos windows fuzz; do
    echo "=== $preset"
    cmake --workflow --preset "$preset" --fresh
done
