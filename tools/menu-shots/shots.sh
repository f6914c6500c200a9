#!/bin/sh
# Screenshots of every menu of the real program under a virtual X display: the menu walk of the
# tests (tests/game/scripts/menu_walk.txt) played by a copy of the built game with the x11 video
# driver, headless only in that nothing waits for a person.
#   tools/menu-shots/shots.sh BUILD OUTDIR
# Each "shot NAME" of the walk writes OUTDIR/NAME.png (the back buffer) and NAME.window.png (the
# window read back after its present). While the title waits, a screenshot of the whole X screen
# (title.root.png) shows that the X window really carries the picture. The PNG paths are printed
# for a person to look at; nothing here is compared, so it does not gate CI.
# Needs xvfb, xauth and imagemagick (cmake/deps.txt), and a build with its sample data installed.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 BUILD OUTDIR" >&2; exit 2; }
bin=$(realpath "$1")/bin
out=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$bin/TorivaneApp" ] && [ -d "$bin/data" ] || { echo "shots.sh: build TorivaneApp and its data in $1 first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in TorivaneApp libkivo_platform.so icon.png; do cp "$bin/$f" "$work/"; done
cp -r "$bin/module" "$bin/data" "$work/"
printf '[archive]\r\npic=data/pic.arc\r\nscenario=data/scenario\r\nse=data/se.arc\r\nvoice=data/voice.arc\r\nmusic=data/music.arc\r\n[system]\r\nmodule=./module/\r\n[setting]\r\nscreen=window\r\n' >"$work/config.cfg"
mkdir -p "$work/save" "$work/savestream" "$work/run" "$out"
rm -f "$out"/*.png
# The walk as the test plays it, with a few seconds of real time at the title for the X shot.
sed 's/^shot title$/shot title\nhold 3000/' "$root/tests/game/scripts/menu_walk.txt" >"$work/walk.txt"

xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  set -eu
  cd "$1"
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KIVO_HEADLESS=1 KIVO_FRAME_MS=16 KIVO_FAKE_DATE=2005-04-27 \
    KIVO_INPUT_SCRIPT="$1/walk.txt" KIVO_SHOT_DIR="$2" XDG_RUNTIME_DIR="$1/run" KIVO_DEBUG_LOG="$1/debug.log" \
    ./TorivaneApp &
  pid=$!
  i=0
  while [ ! -f "$2/title.window.png" ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done
  sleep 1
  import -window root "$2/title.root.png"
  rc=0
  wait $pid || rc=$?
  echo "shots.sh: the walk ended with $rc"
  [ $rc = 0 ] || { tail -n 40 "$1/debug.log" >&2; exit 1; }
' menu-shots "$work" "$out"
ls -1 "$out"/*.png
