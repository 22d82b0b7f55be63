#!/usr/bin/env bash
# Installs what is missing, builds Yowlpad and starts it. When no game directory is
# configured in any other way, it points Yowlpad at a generated demo game folder.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target yowlpad yowlpad-cli
if [ -x scripts/demo-game.sh ]; then ./scripts/demo-game.sh build; fi
exec ./build/yowlpad "$@"
