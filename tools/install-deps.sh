#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config \
  qt6-base-dev qt6-multimedia-dev libboost-context-dev libicu-dev libtag1-dev \
  libgpod-dev libglib2.0-dev googletest libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth fonts-dejavu-core locales
# The tests run in UTC and the C locale; the few that check that numbers and texts do not follow
# the user's locale switch to these two (a decimal comma; a dotless lower-case i).
for locale in de_DE tr_TR; do
  if ! locale -a | grep -x "${locale}.utf8" >/dev/null; then $SUDO localedef -i "$locale" -f UTF-8 "$locale.UTF-8"; fi
done
