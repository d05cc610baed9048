#!/usr/bin/env bash
# with_shifted_clocks.sh OFFSET_NS COMMAND...: runs COMMAND, a Windows test under Wine, with the
# clocks moved ahead by OFFSET_NS nanoseconds in a time namespace. Wine takes its tick count from
# its server, so the test gets a wineserver of its own, started inside: the one running before is
# ended first, and this one at the end. Exits with 77 where there are no time namespaces.
set -u
here=$(cd "$(dirname "$0")" && pwd)
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
/usr/bin/python3 "$here/../e2e/time_shift.py" --monotonic "$@"
status=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
exit $status
