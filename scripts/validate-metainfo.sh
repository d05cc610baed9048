#!/usr/bin/env bash
# Validates an AppStream metainfo file, or every one in an installed tree as lintian does
# (appstreamcli validate-tree), with every hint appstreamcli has, and passes when it names nothing
# beyond the two hints that are no fault of the file:
# - url-homepage-missing (AppStream 1.0, Debian 13): Velmorin has no public home page, and an
#   invented address would be worse than none. AppStream 1.0 counts this as a warning and calls
#   the validation failed.
# - unknown-tag developer (AppStream 0.16, Debian 12): <developer> is what AppStream 1.0 asks for;
#   0.16 does not know it yet and passes it by.
#
#   scripts/validate-metainfo.sh FILE|DIRECTORY
set -uo pipefail
how=validate
[ -d "$1" ] && how=validate-tree
report=$(appstreamcli "$how" --no-net --pedantic --no-color "$1" 2>&1)
status=$?
echo "$report"
grep -qE '^. Validation (was successful|failed)' <<<"$report" || {
  echo "validate-metainfo: no verdict from appstreamcli (exit $status)" >&2
  exit 1
}
# A tree's report indents the hints under each file's name; a tree without metainfo has a hint.
left=$(sed 's/^ *//' <<<"$report" | grep -E '^[EWIP]: ' |
  grep -vE '^(W: [^ ]+ url-homepage-missing|I: [^ ]+ unknown-tag developer)$')
[ -z "$left" ] || {
  echo "validate-metainfo: $1: $left" >&2
  exit 1
}
