#!/usr/bin/env bash
# Sets everything up, builds and starts Melodrift.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_DEPS:-0}" != 1 ]; then tools/install-deps.sh; fi
cmake -S . -B build
cmake --build build -j"$(nproc)" --target melodrift
exec build/bin/melodrift "$@"
