#!/bin/sh
# Every module exports KivoInterfaceInitProc and nothing else of ours; the program exports nothing.
#   check_exports.sh PROGRAM MODULE...
set -u
fail=0
# Symbols the sanitizer runtime asks an instrumented program to carry are not ours.
defined() {
  readelf --dyn-syms -W "$1" | awk '$5 == "GLOBAL" && $7 != "UND" && $4 != "NOTYPE" {print $8}' | sed 's/@.*//' |
    grep -Ev '^__(asan|ubsan|lsan|sanitizer)_' | sort -u
}
prog=$1
shift
got=$(defined "$prog")
if [ -n "$got" ]; then
  echo "FAIL $prog exports: $got"
  fail=1
fi
for m in "$@"; do
  got=$(defined "$m" | tr '\n' ' ')
  if [ "$got" != "KivoInterfaceInitProc " ]; then
    echo "FAIL $m exports: $got"
    fail=1
  else
    echo "ok $m"
  fi
done
exit $fail
