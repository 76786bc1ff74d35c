#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a distribution
# would: the menu entry and metainfo validate, every icon size is there and
# the SVG renders, both manual pages render, the programs tell their version
# and the bash completion completes commands and options.
#   InstallTest.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" >"$prefix/.out" 2>&1 || { fail "$what"; cat "$prefix/.out"; }; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
id=com.orvanesoft.stintwise
share=$prefix/share

for file in bin/stintwise bin/stint share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man1/stint.1 share/man/man1/stintwise.1 \
    share/bash-completion/completions/stint share/zsh/vendor-completions/_stint; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done

check "desktop-file-validate" desktop-file-validate "$share/applications/$id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" || fail "metainfo release is not $version"

# PNG width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -s "$png" ]; then fail "icon ${size}x${size} is missing"; continue; fi
  [ "$(png_size "$png")" = "${size}x${size}" ] || fail "icon ${size}x${size} is $(png_size "$png")"
done
check "the SVG renders" rsvg-convert -w 64 -h 64 -o "$prefix/.svg.png" "$share/icons/hicolor/scalable/apps/$id.svg"
[ "$(png_size "$prefix/.svg.png")" = "64x64" ] || fail "the SVG did not render at 64x64"

for page in stint stintwise; do
  text=$(MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1" 2>"$prefix/.warnings")
  [ -s "$prefix/.warnings" ] && { fail "man -l $page.1 warns"; cat "$prefix/.warnings"; }
  grep -q "^NAME" <<<"$text" && grep -q "Stintwise Time Sheet $version" <<<"$text" ||
    fail "man -l $page.1 does not render with its version"
done

[ "$("$prefix/bin/stint" --version)" = "stint (Stintwise Time Sheet) $version" ] || fail "stint --version"
[ "$("$prefix/bin/stintwise" --version)" = "Stintwise Time Sheet $version" ] || fail "stintwise --version"

# What bash offers for the line typed so far (its last word being completed;
# a line ending in a space completes a new word).
complete_bash() {
  PATH="$prefix/bin:$PATH" HOME="$prefix" bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/share/bash-completion/completions/stint"
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _stint stint "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    echo "${COMPREPLY[*]}"' bash "$prefix" "$1"
}
while IFS='|' read -r words expected; do
  got=$(complete_bash "$words")
  [ "$got" = "$expected" ] || fail "completing '$words' gave '$got', expected '$expected'"
done <<'CASES'
stint rep|report
stint report ti|timesheet
stint acc|account accounts
stint account |add delete rename
stint --ver|--version
stint report tasks --pd|--pdf
stint stop --|--at --help --json --no --yes
CASES
check "zsh completion parses" zsh -n "$share/zsh/vendor-completions/_stint"

[ $failures -eq 0 ] && echo "installed layout: all checks passed"
exit $((failures > 0))
