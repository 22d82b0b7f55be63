#!/usr/bin/env bash
# Builds the Debian package from the build and checks that it carries the programs and their
# data under /usr and that its Depends were worked out from the programs' shared libraries.
#   deb_test.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$tmp" && cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake") >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/out/*.deb)
[ -f "${debs[0]}" ] || { cat "$tmp/cpack.log"; echo "FAIL: no package was made"; exit 1; }
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = yowlpad ] || fail "the package is not called yowlpad"
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "the package's section is not sound"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Each library the programs link, by the package dpkg knows it from on this machine.
for lib in libQt6Widgets.so.6 libSDL2-2.0.so.0 libsndfile.so.1 libsoxr.so.0 libc.so.6; do
  # awk reads to the end: leaving early would end ldconfig with SIGPIPE, and pipefail would
  # stop the script without a word.
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found { found = $NF } END { print found }')
  owner=$( (dpkg -S "$path" || dpkg -S "$(realpath "$path")") 2>/dev/null | awk -F: 'NR == 1 { print $1 }')
  [ -n "$owner" ] || { fail "no package on this machine holds $lib"; continue; }
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] || fail "Depends does not name $owner (for $lib)"
done

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/yowlpad ./usr/bin/yowlpad-cli ./usr/share/yowlpad/yowlpad.html \
         ./usr/share/applications/example.zentrova.Yowlpad.desktop \
         ./usr/share/mime/packages/yowlpad.xml ./usr/share/icons/hicolor/48x48/apps/yowlpad.png \
         ./usr/share/man/man1/yowlpad.1.gz ./usr/share/man/man1/yowlpad-cli.1.gz \
         ./usr/share/bash-completion/completions/yowlpad-cli ./usr/share/zsh/vendor-completions/_yowlpad-cli \
         ./usr/share/fish/vendor_completions.d/yowlpad-cli.fish \
         ./usr/share/metainfo/example.zentrova.Yowlpad.metainfo.xml; do
  grep -q " $f\$" <<<"$contents" || fail "the package does not hold $f"
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package $deb checked"
