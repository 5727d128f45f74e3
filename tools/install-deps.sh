#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# Besides the build's packages: fonts for every script the fixture trees hold (DejaVu covers
# Latin, Greek, Cyrillic and Arabic; then Japanese, Devanagari, and symbols and emoji; WenQuanYi
# Zen Hei, small for what it holds, has the Korean syllables, and BabelStone Han the ideographs of
# CJK extension B that the others lack).
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config \
  qt6-base-dev qt6-multimedia-dev libboost-context-dev libicu-dev libtag1-dev \
  libgpod-dev libglib2.0-dev libimobiledevice-dev libusbmuxd-dev googletest libgtest-dev libgmock-dev \
  libbenchmark-dev xvfb xauth fonts-dejavu-core locales libfuse3-dev fuse3 \
  fonts-droid-fallback fonts-lohit-deva fonts-symbola fonts-wqy-zenhei fonts-babelstone-han
# The tests run in UTC and the C locale; the few that check that numbers and texts do not follow
# the user's locale switch to these two (a decimal comma; a dotless lower-case i).
for locale in de_DE tr_TR; do
  if ! locale -a | grep -x "${locale}.utf8" >/dev/null; then $SUDO localedef -i "$locale" -f UTF-8 "$locale.UTF-8"; fi
done
