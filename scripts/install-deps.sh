#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Yowlpad needs.
# Installs only what is missing, so a machine that has everything pays nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache # build
  qt6-base-dev qt6-base-dev-tools        # windows, images (BMP, JPEG via libjpeg), local sockets, Qt Test
  libqt6opengl6-dev                      # pulled in by Qt6Gui's CMake files
  libjpeg-dev                            # the JPEG pictures built into the program
  libsdl2-dev                            # sound decoding and playback
  libgtest-dev libgmock-dev libbenchmark-dev  # tests, mocks, benchmarks
  libcli11-dev                           # yowlpad-cli's command line
  libsndfile1-dev                        # decoding any audio (WAV encodings, FLAC, Ogg, Opus, MP3)
  libsoxr-dev                            # resampling
  nlohmann-json3-dev                     # JSON output and pack manifests
  libarchive-dev                         # sound packs as downloaded: .zip, .7z, .rar
  libsqlite3-dev                         # the installed mods, their history and journal
  libssl-dev                             # SHA-256 of sounds (libcrypto's EVP)
  zip p7zip-full libarchive-tools        # the tests make packs as real tools do (zip, 7z, bsdtar)
  sox                                    # the conversion benchmark's yardstick (scripts/bench-convert.sh)
  time                                   # whole-process timing and peak memory (scripts/bench-list.sh)
  xvfb xauth imagemagick                 # headless X server and screenshots
  libx11-dev libxtst-dev libqt6gui6      # end-to-end tests: windows, fake input, the xcb platform plugin
  fonts-liberation fonts-dejavu-core     # Liberation Serif stands in for Times New Roman
  clang libclang-rt-14-dev               # libFuzzer targets and sanitizers
  time                                   # /usr/bin/time: peak memory in scripts/bench-*.sh
  bc                                     # the ratios scripts/bench-*.sh print
  util-linux                             # flock(1): the tests hold a fast-file folder as another writer would
  python3                                # the hostile inputs' generator, compared with the committed files
  desktop-file-utils shared-mime-info    # the install test validates the desktop entry and registers the file type
  libxml2-utils file                     # the install test checks the MIME package, the icons and their sizes
  dpkg-dev                               # cpack's Debian package works out its dependencies (dpkg-shlibdeps)
  help2man gzip                          # the manual pages, made from the programs' own --help
  groff man-db                           # the install test renders the manual pages
  bash-completion zsh fish               # the install test completes in each shell
  appstream                              # the install test validates the AppStream metadata
  libebur128-dev                         # loudness (EBU R128) and true peak of prepared sounds
  ffmpeg espeak-ng                       # the loudness tests: another meter (ebur128 filter), real speech
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
