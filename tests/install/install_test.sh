#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop will read from it: the
# programs, their data in share/yowlpad, a desktop entry the validator accepts, a MIME package
# that registers the fast-file type, the icon at every size, the manual pages, the shell
# completions and the AppStream metadata.
#   install_test.sh <build folder>
# Exits 77 (skipped) when a tool the checks need is missing, unless CI is set: there the install
# step (scripts/install-deps.sh) provides them all, and a missing one fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in desktop-file-validate xmllint update-mime-database file groff man bash zsh fish appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    case ${CI:-} in
      "" | 0 | [Ff][Aa][Ll][Ss][Ee]) echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"; exit 77 ;;
      *) echo "FAIL: $tool is missing (scripts/install-deps.sh installs it; CI is set: this may not be skipped)"; exit 1 ;;
    esac
  fi
done
[ -r /usr/share/bash-completion/bash_completion ] || { echo "FAIL: bash-completion is missing (scripts/install-deps.sh installs it)"; exit 1; }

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

app_id=example.zentrova.Yowlpad
desktop=$prefix/share/applications/$app_id.desktop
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

# The manual pages: each renders without a warning from groff or man, and says what the user
# looks for in it.
for program in yowlpad yowlpad-cli; do
  page=$prefix/share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fail "no manual page $program(1)"
    continue
  fi
  warnings=$(zcat "$page" | groff -ww -man -Tutf8 2>&1 >/dev/null) || fail "groff could not render $program(1)"
  [ -z "$warnings" ] || fail "groff warns about $program(1): $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 >"$tmp/$program.txt") || fail "man -l could not show $program(1)"
  [ -z "$warnings" ] || fail "man -l warns about $program(1): $warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES EXAMPLES; do
    grep -q "^$section" "$tmp/$program.txt" || fail "$program(1) has no $section section"
  done
  for word in YOWLPAD_REGISTRY XDG_CONFIG_HOME XDG_DATA_HOME YOWLPAD_LOCK_WAIT avp.ovr; do
    grep -q "$word" "$tmp/$program.txt" || fail "$program(1) does not mention $word"
  done
done
# yowlpad-cli(1) describes every command the program has, and its exit codes.
commands=$("$prefix/bin/yowlpad-cli" --help | awk '/^[A-Z][a-z ]*:$/ && !/^Options:/ { inGroup = 1; next }
                                                  /^$/ { inGroup = 0 } inGroup && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "yowlpad-cli --help lists no command"
for command in $commands; do
  grep -q "yowlpad-cli $command \[OPTIONS\]" "$tmp/yowlpad-cli.txt" || fail "yowlpad-cli(1) does not describe $command"
done
# ... and the commands of its commands.
for command in "pack install" "pack remove" "pack list" "pack conflicts" "pack create" "history restore"; do
  grep -q "yowlpad-cli $command \[OPTIONS\]" "$tmp/yowlpad-cli.txt" || fail "yowlpad-cli(1) does not describe $command"
done
# Words apart by any spaces: man justifies its lines.
for code in "0 +done" "1 +the +answer +is +no" "2 +usage +error" "3 +refused, +nothing +written" "4 +a +read +or +write +failed"; do
  grep -Eq "^ +$code" "$tmp/yowlpad-cli.txt" || fail "yowlpad-cli(1) does not give the exit code \"$code\""
done

# The completions: each shell finds the installed file where it looks for completions, loads it
# without a word on stderr, and completes a command and an option as a user's Tab would.
work=$tmp/work
mkdir -p "$work/pack"
: >"$work/SND12.FFL"
: >"$work/roar.wav"
export PATH=$prefix/bin:$PATH HOME=$tmp/home XDG_DATA_DIRS=$prefix/share:/usr/share
mkdir -p "$HOME"
check_offers() { # shell, line, word expected, words offered, [word not expected]
  grep -qx -- "$3" <<<"$4" || fail "$1 does not complete '$2' with $3 (offered: $(tr '\n' ' ' <<<"$4"))"
  if [ -n "${5:-}" ] && grep -qx -- "$5" <<<"$4"; then fail "$1 offers $5 for '$2'"; fi
}
bash_complete() {
  (cd "$work" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion yowlpad-cli || { echo "bash-completion did not find yowlpad-cli" >&2; exit 1; }
    COMP_WORDS=($1 "$2"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="$1 $2"; COMP_POINT=${#COMP_LINE}
    _yowlpad_cli yowlpad-cli "$2" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$1" "$2" 2>"$tmp/bash.err")
}
zsh_complete() {
  (cd "$work" && zsh -f "$here/complete_zsh.zsh" "$prefix/share/zsh/vendor-completions" "$tmp/zsh.out" "$1" 2>"$tmp/zsh.err")
}
fish_complete() {
  (cd "$work" && fish -c 'complete -C $argv[1]' "$1" 2>"$tmp/fish.err" | cut -f1)
}
bash -n "$prefix/share/bash-completion/completions/yowlpad-cli" || fail "the bash completion does not parse"
zsh -n "$prefix/share/zsh/vendor-completions/_yowlpad-cli" || fail "the zsh completion does not parse"
fish -n "$prefix/share/fish/vendor_completions.d/yowlpad-cli.fish" || fail "the fish completion does not parse"
check_offers bash "yowlpad-cli ap" apply "$(bash_complete yowlpad-cli ap)"
check_offers bash "yowlpad-cli import --c" --convert "$(bash_complete "yowlpad-cli import" --c)"
check_offers bash "yowlpad-cli list " SND12.FFL "$(bash_complete "yowlpad-cli list" "")" roar.wav
check_offers bash "yowlpad-cli apply SND12.FFL " pack "$(bash_complete "yowlpad-cli apply SND12.FFL" "")" roar.wav
check_offers bash "yowlpad-cli convert " roar.wav "$(bash_complete "yowlpad-cli convert" "")" SND12.FFL
[ ! -s "$tmp/bash.err" ] || fail "bash said: $(cat "$tmp/bash.err")"
check_offers bash "yowlpad-cli pack in" install "$(bash_complete "yowlpad-cli pack" in)"
check_offers bash "yowlpad-cli pack install --f" --force "$(bash_complete "yowlpad-cli pack install" --f)"
check_offers bash "yowlpad-cli history restore --d" --dry-run "$(bash_complete "yowlpad-cli history restore" --d)"
check_offers zsh "yowlpad-cli ap" apply "$(zsh_complete "yowlpad-cli ap")"
check_offers zsh "yowlpad-cli import --c" --convert "$(zsh_complete "yowlpad-cli import --c")"
check_offers zsh "yowlpad-cli list " SND12.FFL "$(zsh_complete "yowlpad-cli list ")" roar.wav
check_offers zsh "yowlpad-cli apply SND12.FFL " pack "$(zsh_complete "yowlpad-cli apply SND12.FFL ")" roar.wav
[ ! -s "$tmp/zsh.err" ] || fail "zsh said: $(cat "$tmp/zsh.err")"
check_offers zsh "yowlpad-cli pack in" install "$(zsh_complete "yowlpad-cli pack in")"
check_offers zsh "yowlpad-cli pack install --f" --force "$(zsh_complete "yowlpad-cli pack install --f")"
check_offers fish "yowlpad-cli ap" apply "$(fish_complete "yowlpad-cli ap")"
check_offers fish "yowlpad-cli import --c" --convert "$(fish_complete "yowlpad-cli import --c")"
check_offers fish "yowlpad-cli list " SND12.FFL "$(fish_complete "yowlpad-cli list ")" roar.wav
check_offers fish "yowlpad-cli apply SND12.FFL " pack/ "$(fish_complete "yowlpad-cli apply SND12.FFL ")" roar.wav
check_offers fish "yowlpad-cli pack in" install "$(fish_complete "yowlpad-cli pack in")"
check_offers fish "yowlpad-cli pack install --f" --force "$(fish_complete "yowlpad-cli pack install --f")"
[ ! -s "$tmp/fish.err" ] || fail "fish said: $(cat "$tmp/fish.err")"

# The AppStream metadata: valid, and the id of the desktop entry it launches.
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if [ ! -f "$metainfo" ]; then
  fail "no AppStream metadata $app_id.metainfo.xml"
else
  appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$tmp/appstream.log")"
  appstreamcli validate-tree --no-net "$prefix" >"$tmp/tree.log" 2>&1 || fail "appstreamcli validate-tree: $(cat "$tmp/tree.log")"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $app_id.desktop"
  grep -Eq '<release version="[0-9.]+" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$metainfo" || fail "the metadata has no dated release"
  # Every screenshot it names is one the project made (scripts/screenshots.sh).
  for url in $(grep -o 'https://[^<]*\.png' "$metainfo"); do
    [ -f "$here/../../resources/screenshots/$(basename "$url")" ] || fail "no resources/screenshots/$(basename "$url") for $url"
  done
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "install into $prefix checked"
