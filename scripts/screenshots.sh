#!/usr/bin/env bash
# Draws the pictures the AppStream metadata names (main window, Wav Properties, the change list
# of a sound pack) with the program's own windows under Xvfb, into resources/screenshots/, to be
# looked at and committed; the website serves them under the metadata's addresses.
#   scripts/screenshots.sh            (BUILD_DIR, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (scripts/install-deps.sh installs xvfb)" >&2; exit 1; }
cmake --build "$build" --target make_screenshots
mkdir -p "$root/resources/screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$build/make_screenshots" "$root/resources/screenshots"
