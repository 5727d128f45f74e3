#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# Besides the build's packages: fonts for every script the fixture trees hold (DejaVu covers
# Latin, Greek, Cyrillic and Arabic; then Japanese, Devanagari, and symbols and emoji).
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config \
  qt6-base-dev qt6-multimedia-dev libboost-context-dev libicu-dev libtag1-dev \
  libgpod-dev libglib2.0-dev googletest libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth fonts-dejavu-core \
  fonts-droid-fallback fonts-lohit-deva fonts-symbola
