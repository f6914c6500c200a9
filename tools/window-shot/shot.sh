#!/bin/sh
# Takes screenshots of the main window under a virtual X display.
#   tools/window-shot/shot.sh [build-folder] [output.png]
#       the window layer alone: a painted test pattern
#   tools/window-shot/shot.sh --present [build-folder] [output-prefix]
#       the application's start-up with the built modules: a generated background and a
#       translucent box presented by the display. Shots windowed (<prefix>-window.png), after
#       Alt+Enter (<prefix>-full.png) and after a second Alt+Enter (<prefix>-back.png); checks that
#       the window is back at its size and place, that the back shot equals the windowed one, and
#       that closing it exits 0.
# Needs xvfb, xauth, imagemagick, x11-utils and xdotool (all in cmake/deps.txt).
set -eu
present=0
if [ "${1:-}" = "--present" ]; then present=1; shift; fi
build=${1:-build/release}
prog="$build/bin/window-shot"
[ -x "$prog" ] || { echo "shot.sh: build $prog first" >&2; exit 1; }

if [ $present = 0 ]; then
  out=$(realpath -m "${2:-window-shot.png}")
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
  exit 0
fi

prefix=$(realpath -m "${2:-present-shot}")
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  set -eu
  unset SDL_VIDEODRIVER KIVO_HEADLESS
  "$0" --present 30000 &
  pid=$!
  sleep 3
  id=$(xwininfo -root -tree | awk "/800x600/ {print \$1; exit}")
  [ -n "$id" ] || { echo "shot.sh: no 800x600 window" >&2; kill $pid; exit 1; }
  geometry() { xwininfo -id "$id" | awk "/Absolute upper-left X|Absolute upper-left Y|Width|Height/ {printf \"%s \", \$NF}"; }
  before=$(geometry)
  echo "windowed: $before"
  import -window root "$1-window.png"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers alt+Return
  sleep 2
  echo "full screen: $(geometry)"
  import -window root "$1-full.png"
  xdotool key --clearmodifiers alt+Return
  sleep 2
  after=$(geometry)
  echo "back: $after"
  import -window root "$1-back.png"
  kill -TERM $pid
  rc=0
  wait $pid || rc=$?
  echo "exit code after closing: $rc"
  [ "$before" = "$after" ] || { echo "shot.sh: the window did not come back to $before" >&2; exit 1; }
  # The picture must come back too, not only the window: pixel for pixel the windowed shot.
  differ=$(compare -metric AE "$1-window.png" "$1-back.png" null: 2>&1 || true)
  echo "pixels differing between windowed and back: $differ"
  [ "$differ" = 0 ] || { echo "shot.sh: the picture did not come back" >&2; exit 1; }
  [ $rc = 0 ] || exit 1
' "$prog" "$prefix"
echo "shot.sh: wrote $prefix-window.png, $prefix-full.png, $prefix-back.png"
