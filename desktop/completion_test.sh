#!/usr/bin/env bash
# The bash completion of vururedu, given the words as readline splits them
# (at '=' too: "--drive C=/srv" is "--drive" "C" "=" "/srv"), in a small
# tree of files and directories. The display names are those of PROGRAM's
# table, as its --help gives them.
#
# Usage: completion_test.sh COMPLETION_FILE PROGRAM
set -uo pipefail

bash -n "$1" || { echo "completion_test: $1 does not parse" >&2; exit 1; }
# compopt works only inside a completion that readline started.
compopt() { :; }
# shellcheck source=/dev/null
source "$1"

work=$(mktemp -d "${TMPDIR:-/tmp}/vururedu-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/srv/old" "$work/src"
touch "$work/nightly.in" "$work/notes"
cd "$work" || exit 1

# The completion runs the program as the command line names it.
PATH=$(dirname "$(realpath "$2")"):$PATH
displays=$("$2" --help | sed -n 's/^  --display \([^ ]*\) .*/\1/p' |
  tr '|' '\n' | sort | tr '\n' ' ')
displays=${displays% }
[ -n "$displays" ] || {
  echo "completion_test: no display names in $2 --help" >&2
  exit 1
}

failures=0
# expect "WANT" WORD... : the last word is the one being completed; WANT
# is the sorted replies, joined by spaces.
expect() {
  local want=$1
  shift
  COMP_WORDS=("vururedu" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vururedu
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "completion_test: vururedu $*: got '$got', want '$want'" >&2
    failures=$((failures + 1))
  fi
}

expect "--display --drive --help --input --log --version --windows-dir" ""
expect "--display" --dis
expect "--windows-dir" --win
expect "$displays" --display ""
expect "tty" --display t
expect "tty" --display = t
expect "$displays" --display =
expect "C= D= E= F= G= H= I= J= K= L= M= N= O= P= Q= R= S= T= U= V= W= X= Y= Z=" --drive ""
expect "E=" --drive e
expect "E=" --drive = E
expect "src srv" --drive C =
expect "srv" --drive C = srv
expect "srv/old" --drive c = srv/
expect "src srv" --drive = D =
expect "src srv" --windows-dir ""
expect "- nightly.in notes src srv" --input ""
expect "nightly.in notes" --input n
expect "nightly.in notes src srv" --log ""
expect "" --help ""
expect "--display --drive --help --input --log --version --windows-dir" --drive C = /tmp ""
expect "--log" --display tty --l

if [ "$failures" -ne 0 ]; then
  echo "completion_test: $failures case(s) failed" >&2
  exit 1
fi
echo "completion_test: all cases pass"
