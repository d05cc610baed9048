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
hints=$(sed 's/^ *//' <<<"$report" | grep -E '^[EWIP]: ')
allowed='^(W: [^ ]+ url-homepage-missing|I: [^ ]+ unknown-tag developer)$'
left=$(grep -vE "$allowed" <<<"$hints")
[ -z "$left" ] || {
  echo "validate-metainfo: $1: $left" >&2
  exit 1
}
# A failed validation passes only for the warning set aside; one that names nothing (a file not
# found) does not.
if grep -qE '^. Validation failed' <<<"$report" &&
  ! grep -qE '^W: [^ ]+ url-homepage-missing$' <<<"$hints"; then
  echo "validate-metainfo: $1: appstreamcli failed it (exit $status)" >&2
  exit 1
fi
set_aside=$(grep -E "$allowed" <<<"$hints" | sed -E 's/^[EWIP]: [^ ]+ //' | sort -u |
  paste -sd, - | sed 's/,/, /g')
echo "validate-metainfo: passed${set_aside:+, setting aside $set_aside}"
