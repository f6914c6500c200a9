#!/bin/sh
# kivo-scenario show headless over the sample's pages: the transcript ends where the choice led,
# every page left a picture, and wrong command lines end with status 2.
# usage: show_tool.sh TOOL DATA WORKDIR
set -u
tool=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work/frames" || exit 1
"$tool" show "$data" --label pages --auto --choose 2 --frames "$work/frames" > "$work/out.txt" 2> "$work/err.txt"
status=$?
[ $status -eq 0 ] || { echo "show ended with $status"; cat "$work/err.txt"; exit 1; }
grep -qx "page pages.p_two:24" "$work/out.txt" || { echo "the second item's jump was not taken:"; tail -n 8 "$work/out.txt"; exit 1; }
tail -n 1 "$work/out.txt" | grep -qx "exit " || { echo "unexpected end:"; tail -n 5 "$work/out.txt"; exit 1; }
grep -qx "  end auto" "$work/out.txt" || { echo "no page ended by the automatic timer"; exit 1; }
pages=$(grep -c "^  end " "$work/out.txt")
pictures=$(ls "$work/frames" | grep -c '^page[0-9]*\.png$')
[ "$pages" -eq "$pictures" ] || { echo "$pages pages but $pictures pictures"; exit 1; }
for bad in "--frames $work/missing" "--choose x" "--bogus"; do
  # shellcheck disable=SC2086
  "$tool" show "$data" $bad > /dev/null 2>&1
  [ $? -eq 2 ] || { echo "show $bad did not end with status 2"; exit 1; }
done
echo ok
