#!/usr/bin/env bash
# Checks the install of a built tree (build/ unless another folder is given): installs it into a
# temporary prefix, moves that prefix (an install folder can be moved), deletes the build folder's
# own device library, and starts the installed program offscreen in a fresh home. Its start-up
# report must show the main window with its frame on screen, the read-me in the troubleshooting
# window that a first start opens, and the installed device library loading. The temporary
# folder goes in every case.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/melodrift-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mv "$scratch/prefix" "$scratch/moved"
prefix=$scratch/moved
fail() { echo "install check: $*" >&2; exit 1; }

for file in bin/melodrift share/melodrift/ReadMe.rtf share/applications/melodrift.desktop \
            share/icons/hicolor/48x48/apps/melodrift.png share/icons/hicolor/256x256/apps/melodrift.png; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
installed_library=$(find "$prefix" -name 'libmelodrift-mobiledevice.so' -path "$prefix/lib*")
[ -n "$installed_library" ] || fail "the device library is not installed"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/melodrift.desktop"
fi

# Only the installed library is left to be found.
find "$build" -name 'libmelodrift-mobiledevice.so' -delete

mkdir -m 700 "$scratch/home" "$scratch/runtime"
report=$scratch/report
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
  MELODRIFT_DEVICE_BACKEND=simulated \
  timeout 60 "$prefix/bin/melodrift" --startup-report >"$report" 2>"$scratch/errors" \
  || { cat "$report" "$scratch/errors" >&2; fail "the installed program did not start and quit"; }
cat "$report"

grep -Eq '^window MainWindow .* frame [0-9]+,[0-9]+ [0-9]+x[0-9]+$' "$report" \
  || fail "no main window, or its frame is off screen"
grep -q '^window TroubleshootingWindow ' "$report" || fail "the first start showed no read-me"
grep -Eq '^  field outfield: [1-9][0-9]* bytes, "Melodrift' "$report" || fail "the read-me is empty"
grep -qxF "device library $installed_library (loads)" "$report" \
  || fail "the installed program does not load the installed device library"
echo "install check: passed"
