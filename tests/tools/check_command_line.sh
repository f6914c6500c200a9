#!/bin/sh
# A tool's command-line conventions: "--help" prints the usage on standard output with status 0
# and nothing on standard error; a wrong command line prints one line on standard error naming
# the tool, nothing on standard output, and ends with status 2.
#   check_command_line.sh TOOL WRONG-ARGUMENT...
set -u
tool=$1
shift
name=$(basename "$tool")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

"$tool" --help >"$dir/out" 2>"$dir/err"
status=$?
if [ "$status" -ne 0 ] || [ -s "$dir/err" ] || ! head -n 1 "$dir/out" | grep -q "^usage: $name "; then
  echo "FAIL $name --help: status $status, stdout: $(cat "$dir/out"), stderr: $(cat "$dir/err")"
  fail=1
fi

"$tool" "$@" >"$dir/out" 2>"$dir/err"
status=$?
lines=$(wc -l <"$dir/err")
if [ "$status" -ne 2 ] || [ -s "$dir/out" ] || [ "$lines" -ne 1 ] || ! grep -q "^$name: " "$dir/err"; then
  echo "FAIL $name $*: status $status, $lines lines on stderr: $(cat "$dir/err"), stdout: $(cat "$dir/out")"
  fail=1
fi
exit $fail
