#!/bin/sh
# Sets up a Debian 12 machine, builds Tutelio and starts it from its program folder.
set -eu
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUTELIO_WERROR=ON
cmake --build build --target tutelio
cd build/tutelio
exec ./tutelio
