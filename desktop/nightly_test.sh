#!/usr/bin/env bash
# The nightly service's ExecStart line run as it stands, as the user's
# systemd would run it: no terminal, no desktop, an empty environment but
# for HOME and the platform directory (W16_HOME, under a temporary
# directory), whose W16.INI maps the drives and whose DAVUZOZO.INI holds the
# saved choices. The catalog must be written and the finish notice be the
# one line on stderr (what the journal records).
#
# Then the line again inside the unit's sandbox as far as this machine
# allows without a user manager (namespaces and setpriv, below): the system
# read-only, only the unit's ReadWritePaths writable, a /tmp, /var/tmp and
# /dev of its own, no network, no new privileges, no capabilities, umask
# 077, and every system call it makes one that the unit's SystemCallFilter
# allows.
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

# ---- The same line in the unit's sandbox ------------------------------------
# The unit's own settings, one value a word, every line of KEY joined.
unit_values() { sed -n "s/^$1=//p" "$service" | tr '\n' ' '; }

if ! unshare --user --map-root-user --mount --net true 2>/dev/null; then
  echo "nightly_test: no user namespaces here; the sandboxed run is left out"
  exit 0
fi
# The sandbox's /tmp and /var/tmp are its own: a program or input there (a
# build under /tmp) is not to be seen from inside, by the unit either.
for word in "${command[@]}"; do
  case $word in /tmp/* | /var/tmp/*)
    echo "nightly_test: $word is under /tmp or /var/tmp, which the sandbox replaces; the sandboxed run is left out"
    exit 0
    ;;
  esac
done
# The fixture is made in $box (under the test's temporary directory, which
# the sandbox's own /tmp hides); inside the sandbox it is seen at $inner, on
# an empty /run of the sandbox's own.
box=$work/box
inner=/run/vururedu-nightly
# As the unit sees it: the home holds the platform directory (%E/w16 with
# XDG_CONFIG_HOME unset) and the catalog's drive; C: lies outside it and is
# only read.
mkdir -p "$box/home/.config/w16" "$box/home/catalog" "$box/c/dos" "$box/dev"
printf 'MZ' >"$box/c/command.com"
printf 'MZ' >"$box/c/dos/edit.com"
printf '[Drives]\nC=%s\nD=%s\n' "$inner/c" "$inner/home/catalog" >"$box/home/.config/w16/W16.INI"
printf '[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\nDozips=NO\r\nDoarcs=NO\r\n' \
  >"$box/home/.config/w16/DAVUZOZO.INI"

# The writable paths, %h and %E expanded as a user manager does; a leading
# "-" lets a path be missing.
writable=()
for path in $(unit_values ReadWritePaths); do
  path=${path#-}
  path=${path//%h/$inner/home}
  path=${path//%E/$inner/home/.config}
  [ -e "$box${path#"$inner"}" ] && writable+=("$path")
done
[ "${#writable[@]}" -gt 0 ] || fail "the unit names no writable path that exists"
# The tracer's output is the one writable place that the unit does not name.
tracer=() bound=("${writable[@]}")
if command -v strace >/dev/null; then
  mkdir "$box/trace"
  tracer=(strace -f -qq -o "$inner/trace/calls")
  bound+=("$inner/trace")
fi

# Inside new user, mount, network, IPC and host name namespaces: the
# fixture put at $inner, the writable paths bound onto themselves, then
# every other mount read-only (ProtectSystem=strict, ProtectHome=read-only),
# fresh /tmp and /var/tmp (PrivateTmp), a /dev of null, zero, full, random
# and urandom (PrivateDevices); then umask 077, no new privileges and no
# capabilities (NoNewPrivileges, CapabilityBoundingSet=) for the ExecStart
# line.
cat >"$box/enter" <<'SH'
set -eu
box=$1 inner=$2 count=$3
shift 3
writable=()
while [ "$count" -gt 0 ]; do writable+=("$1"); shift; count=$((count - 1)); done
for node in null zero full random urandom; do
  : >"$box/dev/$node"
  mount --bind "/dev/$node" "$box/dev/$node"
done
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir "$inner"
mount --rbind "$box" "$inner"
for path in "${writable[@]}"; do mount --bind "$path" "$path"; done
awk '{ print $5 }' /proc/self/mountinfo | sort -ru | while read -r point; do
  keep=no
  for path in "${writable[@]}" "$inner/dev"; do
    case $point in "$path" | "$path"/*) keep=yes ;; esac
  done
  [ "$keep" = yes ] || mount -o remount,bind,ro "$point" 2>/dev/null || :
done
mount -t tmpfs -o mode=1777 tmpfs /tmp
mount -t tmpfs -o mode=1777 tmpfs /var/tmp
mount -t tmpfs -o mode=0755 tmpfs /dev
for node in null zero full random urandom; do
  : >"/dev/$node"
  mount --bind "$inner/dev/$node" "/dev/$node"
done
umask 077
exec setpriv --no-new-privs --bounding-set=-all --inh-caps=-all -- "$@"
SH

# LeakSanitizer cannot work under strace: a sanitized build leaves it out
# there (the run as it stands above has it).
status=0
env -i PATH=/usr/bin:/bin HOME="$inner/home" ASAN_OPTIONS=detect_leaks=0 \
  unshare --user --map-root-user --mount --net --ipc --uts --propagation private -- \
  bash "$box/enter" "$box" "$inner" "${#bound[@]}" "${bound[@]}" \
  "${tracer[@]}" "${command[@]}" </dev/null >"$work/box-stdout" 2>"$work/box-stderr" || status=$?
[ "$status" -eq 0 ] || fail "sandboxed: exit status $status: $(cat "$work/box-stderr")"
cmp -s "$work/expected" "$box/home/catalog/NEBRO.DAT" ||
  fail "sandboxed: the catalog differs: $(od -c "$box/home/catalog/NEBRO.DAT" 2>&1)"
[ "$(cat "$work/box-stderr")" = "vururedu: RiVizer finished - 2 files processed" ] ||
  fail "sandboxed: stderr is not the finish notice: $(cat "$work/box-stderr")"
mode=$(stat -c %a "$box/home/catalog/NEBRO.DAT")
[ "$mode" = 600 ] || fail "sandboxed: the catalog is mode $mode"

if [ "${#tracer[@]}" -gt 0 ]; then
  # Each system call the run made is one that the filter lets through: in
  # some allowed set and in no denied one.
  expand() {
    systemd-analyze syscall-filter "$1" | sed -n '2,$p' | sed 's/^ *//' |
      grep -v -e '^#' -e '^$' | while read -r name; do
        case $name in @*) expand "$name" ;; *) echo "$name" ;; esac
      done
  }
  allowed=() denied=()
  for set in $(unit_values SystemCallFilter); do
    case $set in "~"*) denied+=("${set#\~}") ;; *) allowed+=("$set") ;; esac
  done
  for set in "${allowed[@]}"; do expand "$set"; done | sort -u >"$work/allowed"
  for set in "${denied[@]}"; do expand "$set"; done | sort -u >"$work/denied"
  # The calls of the program (strace runs it from the sandbox's setpriv).
  sed -E 's/^[0-9]+ +//; s/^([a-z0-9_]+)\(.*/\1/' "$box/trace/calls" |
    grep -E '^[a-z0-9_]+$' | sort -u >"$work/made"
  outside=$(comm -23 "$work/made" "$work/allowed" | tr '\n' ' ')
  [ -z "$outside" ] || fail "sandboxed: calls the filter does not allow: $outside"
  against=$(comm -12 "$work/made" "$work/denied" | tr '\n' ' ')
  [ -z "$against" ] || fail "sandboxed: calls the filter denies: $against"
  echo "nightly_test: the sandboxed run's $(wc -l <"$work/made") system calls pass the unit's filter"
fi
echo "nightly_test: sandboxed ($(unit_values ReadWritePaths)writable, the rest read-only, no network): $(cat "$work/box-stderr")"
