#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop will read from it: the
# programs, their data in share/yowlpad, a desktop entry the validator accepts, a MIME package
# that registers the fast-file type, and the icon at every size.
#   install_test.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

for program in yowlpad yowlpad-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
# The data lives in share/yowlpad only: the program finds it there because nothing is beside it.
for f in yowlpad.html zodor.html help.css currentskin.cfg snd/scream.wav snd/zoom2.wav \
         skins/default/skin.cfg skins/default/bg.bmp skins/Metal; do
  [ -e "$prefix/share/yowlpad/$f" ] || fail "share/yowlpad/$f is missing"
done
for f in skins snd yowlpad.html currentskin.cfg; do
  [ ! -e "$prefix/bin/$f" ] || fail "bin/$f is installed beside the program"
done

desktop=$prefix/share/applications/yowlpad.desktop
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=yowlpad %f' "$desktop" || fail "the desktop entry does not start yowlpad with a file"
grep -qx 'MimeType=application/x-avp-fastfile;' "$desktop" || fail "the desktop entry does not name the fast-file type"
grep -qx 'Icon=yowlpad' "$desktop" || fail "the desktop entry does not name the icon"

package=$prefix/share/mime/packages/yowlpad.xml
xmllint --noout --schema /dev/stdin "$package" <<'XSD' || fail "the MIME package is not a valid mime-info document"
<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.freedesktop.org/standards/shared-mime-info"
           xmlns:m="http://www.freedesktop.org/standards/shared-mime-info" elementFormDefault="qualified">
  <xs:element name="mime-info"><xs:complexType><xs:sequence>
    <xs:element name="mime-type" maxOccurs="unbounded"><xs:complexType><xs:sequence>
      <xs:element name="comment" type="xs:string"/>
      <xs:element name="generic-icon" minOccurs="0"><xs:complexType><xs:attribute name="name" use="required"/></xs:complexType></xs:element>
      <xs:element name="glob"><xs:complexType><xs:attribute name="pattern" use="required"/></xs:complexType></xs:element>
      <xs:element name="magic"><xs:complexType><xs:sequence>
        <xs:element name="match"><xs:complexType>
          <xs:attribute name="type" use="required"/><xs:attribute name="offset" use="required"/><xs:attribute name="value" use="required"/>
        </xs:complexType></xs:element>
      </xs:sequence><xs:attribute name="priority"/></xs:complexType></xs:element>
    </xs:sequence><xs:attribute name="type" use="required"/></xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
XSD
# Registered as update-mime-database would on the user's machine, into a private database.
mime=$tmp/mime
mkdir -p "$mime/packages"
cp "$package" "$mime/packages/"
update-mime-database "$mime" || fail "update-mime-database refuses the package"
[ -f "$mime/application/x-avp-fastfile.xml" ] || fail "the fast-file type was not registered"
grep -q '^50:application/x-avp-fastfile:\*\.ffl$' "$mime/globs2" || fail "*.ffl is not registered as a fast file"
# The compiled magic: the type's section, then a rule for the 4 bytes RFFL at offset 0.
LC_ALL=C grep -aq '^\[60:application/x-avp-fastfile\]$' "$mime/magic" || fail "the fast file's magic has no section"
LC_ALL=C grep -aq '^>0=..RFFL$' "$mime/magic" || fail "the magic does not look for RFFL at offset 0"

for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/yowlpad.png
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
  else
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "the ${size}x${size} icon is $(file -b "$icon")"
  fi
done
svg=$prefix/share/icons/hicolor/scalable/apps/yowlpad.svg
xmllint --noout "$svg" || fail "the scalable icon is not well-formed"
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || fail "the scalable icon is not an SVG picture"

# The installed command-line program runs from the prefix.
if ! "$prefix/bin/yowlpad-cli" --help >"$tmp/help.txt" 2>&1; then
  fail "the installed yowlpad-cli --help failed"
fi
grep -qi 'usage' "$tmp/help.txt" || fail "the installed yowlpad-cli --help printed no usage: $(head -3 "$tmp/help.txt")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "install into $prefix checked"
