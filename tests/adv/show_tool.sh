#!/bin/sh
# kivo-scenario show headless over the sample's pages: the transcript ends where the choice led,
# every page left a picture, --auto reads a whole route to its end, the built game's data
# (archives where the folders are missing) shows the same pages, and wrong command lines end
# with status 2.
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
# --auto reads to the end of the route even where the script ends automatic reading (6_01's
# "autoplay_end" comes after the first choice's fourth answer).
"$tool" show "$data" --auto --choose 4,1,1,1,1 > "$work/auto-out.txt" 2> "$work/auto-err.txt"
status=$?
[ $status -eq 0 ] || { echo "show --auto ended with $status"; tail -n 5 "$work/auto-out.txt"; exit 1; }
grep -q "^page 6_01:74\$" "$work/auto-out.txt" || { echo "the route did not pass 6_01:74"; exit 1; }
tail -n 1 "$work/auto-out.txt" | grep -q "^exit" || { echo "--auto did not read to the end:"; tail -n 5 "$work/auto-out.txt"; exit 1; }
# The game's data as the build installs it: the archives and the scenario folder only.
mkdir -p "$work/packed" "$work/packed-frames" || exit 1
for arc in pic se voice music; do
  [ -f "$data/$arc.arc" ] || { echo "no $arc.arc in $data"; exit 1; }
  ln -s "$(cd "$data" && pwd)/$arc.arc" "$work/packed/$arc.arc" || exit 1
done
ln -s "$(cd "$data" && pwd)/scenario" "$work/packed/scenario" || exit 1
"$tool" show "$work/packed" --label pages --auto --choose 2 --frames "$work/packed-frames" \
  > "$work/packed-out.txt" 2> "$work/packed-err.txt"
status=$?
[ $status -eq 0 ] || { echo "show over archives ended with $status"; cat "$work/packed-err.txt"; exit 1; }
cmp -s "$work/out.txt" "$work/packed-out.txt" || { echo "the transcript over archives differs:";
  diff "$work/out.txt" "$work/packed-out.txt" | head -n 20; exit 1; }
# The same pictures, but for what blinks: after a page that waited for its voice, the phase of
# the wait mark and of a character's eyes follows the audio device, which SDL's dummy driver runs
# in real time (together under a thousand pixels). Anything missing (a background, a character,
# a black frame) differs in tens of thousands.
command -v compare > /dev/null || { echo "imagemagick's compare is missing (cmake/deps.txt)"; exit 1; }
for picture in "$work"/frames/page*.png; do
  name=${picture##*/}
  differ=$(compare -metric AE "$picture" "$work/packed-frames/$name" null: 2>&1)
  awk -v n="$differ" 'BEGIN { exit !(n ~ /^[0-9.e+]+$/ && n + 0 <= 2400) }' || {
    echo "$name over archives differs from the one over folders in $differ pixels (see $work/packed-frames)"
    cat "$work/packed-err.txt"; exit 1; }
done
for bad in "--frames $work/missing" "--choose x" "--bogus"; do
  # shellcheck disable=SC2086
  "$tool" show "$data" $bad > /dev/null 2>&1
  [ $? -eq 2 ] || { echo "show $bad did not end with status 2"; exit 1; }
done
echo ok
