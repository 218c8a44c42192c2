#!/usr/bin/env bash
# The menu entry, the AppStream file and the manual page as the desktop's own tools read them:
# both files validate, the page renders without a warning and names every option the binary
# has, and the newest release the AppStream file lists is the project's version. The Spanish
# manual page, when given, the same; each page has its gzipped copy beside it, the one that is
# installed, holding the same text; the menu entry and the AppStream file carry Spanish too.
#   usage: packaging_files.sh LOTERIA_BINARY PACKAGING_DIR MAN_PAGE VERSION [SPANISH_MAN_PAGE]
set -uo pipefail

if [[ $# -ne 4 && $# -ne 5 ]]; then
  echo "usage: packaging_files.sh LOTERIA_BINARY PACKAGING_DIR MAN_PAGE VERSION [SPANISH_MAN_PAGE]" >&2
  exit 2
fi
binary=$1
packaging=$2
page=$3
version=$4
pages=("$page" ${5:+"$5"})
problems=0

fail() {
  echo "packaging files: FAIL: $*"
  problems=$((problems + 1))
}

for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null ||
    { echo "packaging files: FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

for entry in "$packaging"/*.desktop; do
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  [[ -z "$out" ]] || fail "desktop-file-validate $entry: $out"
done
for meta in "$packaging"/*.metainfo.xml; do
  out=$(appstreamcli validate --no-net "$meta" 2>&1) || fail "appstreamcli validate $meta: $out"
  newest=$(grep -o '<release version="[^"]*"' "$meta" | head -n 1 | cut -d'"' -f2)
  [[ "$newest" == "$version" ]] ||
    fail "$meta: the newest release is '$newest', the project's version is $version"
done

for entry in "$packaging"/*.desktop; do
  for key in GenericName Comment; do
    grep -q "^$key\[es\]=" "$entry" || fail "$entry has no $key[es]"
  done
done
for meta in "$packaging"/*.metainfo.xml; do
  grep -q '<summary xml:lang="es">' "$meta" || fail "$meta has no Spanish summary"
  grep -q '<p xml:lang="es">' "$meta" || fail "$meta has no Spanish description"
done

options=$("$binary" --help | grep -oE '^ +--[a-z][a-z-]*' | tr -d ' ')
[[ -n "$options" ]] || fail "$binary --help lists no options"
for page in "${pages[@]}"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man -l $page warns: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
  grep -qE '^(NAME|NOMBRE)' <<<"$text" || fail "man -l $page shows no NAME section"
  if [[ ! -f "$page.gz" ]]; then
    fail "$page has no gzipped copy to install"
  elif ! gzip -dc "$page.gz" | cmp -s - "$page"; then
    fail "$page.gz does not hold $page"
  fi
  grep -q "loteria $version" <<<"$text" || fail "man -l $page does not give version $version"
  for option in $options; do
    grep -qE -- "(^| )$option( |,|$)" <<<"$text" || fail "$page does not describe $option"
  done
done

if (( problems > 0 )); then
  exit 1
fi
echo "packaging files: PASS: the entry and the AppStream file validate, the page describes" \
  "$(wc -w <<<"$options") options"
