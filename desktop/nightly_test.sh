#!/usr/bin/env bash
# The nightly service's ExecStart line run as it stands, as the user's
# systemd would run it: no terminal, no desktop, an empty environment but
# for HOME and the platform directory (W16_HOME, under a temporary
# directory), whose W16.INI maps the drives and whose DAVUZOZO.INI holds the
# saved choices. The catalog must be written and the finish notice be the
# one line on stderr (what the journal records).
#
# Usage: nightly_test.sh SERVICE_FILE
set -euo pipefail

service=$1
fail() { echo "nightly_test: $*" >&2; exit 1; }

exec_start=$(sed -n 's/^ExecStart=//p' "$service")
[ -n "$exec_start" ] || fail "$service has no ExecStart line"
# The line holds no quotes or specifiers, so its words are split as
# systemd splits them.
case $exec_start in *[\"\'%\$\\]*) fail "ExecStart needs systemd's quoting rules: $exec_start" ;; esac
read -r -a command <<<"$exec_start"

work=$(mktemp -d "${TMPDIR:-/tmp}/vururedu-nightly.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/w16" "$work/c/dos" "$work/d"
printf 'MZ' >"$work/c/command.com"
printf 'MZ' >"$work/c/dos/edit.com"
printf '[Drives]\nC=%s\nD=%s\n' "$work/c" "$work/d" >"$work/w16/W16.INI"
printf '[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\nDozips=NO\r\nDoarcs=NO\r\n' \
  >"$work/w16/DAVUZOZO.INI"

status=0
env -i PATH=/usr/bin:/bin HOME="$work/home" W16_HOME="$work/w16" \
  "${command[@]}" </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
printf '%s\r\n' '(Dir)C:\' 'Command.Com' '(Dir)C:\DOS\' 'Edit.Com' >"$work/expected"
cmp -s "$work/expected" "$work/d/NEBRO.DAT" || fail "the catalog differs: $(od -c "$work/d/NEBRO.DAT" 2>&1)"
[ "$(cat "$work/stderr")" = "vururedu: RiVizer finished - 2 files processed" ] ||
  fail "stderr is not the finish notice: $(cat "$work/stderr")"
[ ! -s "$work/stdout" ] || fail "stdout is not empty: $(cat "$work/stdout")"
echo "nightly_test: $exec_start wrote the catalog and said: $(cat "$work/stderr")"
