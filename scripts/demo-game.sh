#!/usr/bin/env bash
# Usage: scripts/demo-game.sh BUILD_DIR
# Makes sure BUILD_DIR/demo-game holds the generated demo game folder, and points Yowlpad at
# it with an override file BUILD_DIR/avp.ovr, but only when no game directory is configured
# in any other way: no override file yet, no game key in the registry store, no config file.
set -euo pipefail

build=${1:?usage: scripts/demo-game.sh BUILD_DIR}
build=$(cd "$build" && pwd -P)
cd "$(dirname "$0")/.."
demo="$build/demo-game"

if [ ! -d "$demo" ]; then
  if [ ! -x "$build/demo_game" ]; then
    cmake --build "$build" --target demo_game
  fi
  "$build/demo_game" "$demo"
  echo "Demo game folder written to $demo"
fi

config_home=${XDG_CONFIG_HOME:-$HOME/.config}
registry=${YOWLPAD_REGISTRY:-$config_home/yowlpad/system.reg}
override="$build/avp.ovr"
game_key='[Software\\Fox Interactive\\Aliens versus Predator]'

if [ -e "$override" ]; then
  exit 0  # an override file is already there, the user's or an earlier run's
fi
if [ -f "$registry" ] && grep -qiF "$game_key" "$registry"; then
  exit 0  # the game is installed as far as the registry store knows
fi
if [ -e "$config_home/yowlpad/avp.ovr" ]; then
  exit 0  # a game directory was chosen in the directory dialog
fi

demo_abs=$(cd "$demo" && pwd -P)
printf '%s\n' "${demo_abs%/}" > "$override"
echo "No game directory configured: $override points Yowlpad at $demo_abs"
