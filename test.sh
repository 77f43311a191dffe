#!/bin/sh
# Sets up a Debian 12 machine, builds Tutelio with warnings as errors and runs every test, then builds the
# Debian package, installs it and tries it as an ordinary user.
set -eu
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUTELIO_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure
dist/linux/check-package.sh build
