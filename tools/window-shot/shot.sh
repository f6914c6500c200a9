#!/bin/sh
# Takes a screenshot of the main window under a virtual X display.
#   tools/window-shot/shot.sh [build-folder] [output.png]
# Needs xvfb, xauth, imagemagick and x11-utils (all in cmake/deps.txt).
set -eu
build=${1:-build/release}
out=${2:-window-shot.png}
prog="$build/bin/window-shot"
[ -x "$prog" ] || { echo "shot.sh: build $prog first" >&2; exit 1; }
out=$(realpath -m "$out")
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  unset SDL_VIDEODRIVER KIVO_HEADLESS
  "$0" 4000 &
  pid=$!
  sleep 2
  # No window manager draws a caption here: print the title the window carries instead.
  id=$(xwininfo -root -tree | awk "/800x600/ {print \$1; exit}")
  [ -n "$id" ] && xprop -id "$id" _NET_WM_NAME WM_CLASS
  import -window root "$1"
  wait $pid
' "$prog" "$out"
echo "shot.sh: wrote $out"
