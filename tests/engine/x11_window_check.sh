#!/bin/sh
# Runs the program under the X server that xvfb-run started, takes a
# screenshot of its window while the engine runs and checks the colour the
# host window shows. Arguments: the program, a scratch folder.
set -u
prog="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/home"
# Bounded steps: a stuck program or X client fails the check instead of hanging it.
ZORP_HOME="$work/home" timeout 60 "$prog" --seconds 2 --fill 3366CC --size 320x240 >"$work/out.txt" 2>&1 &
pid=$!
# Wait for the window to be mapped.
win=""
i=0
while [ $i -lt 100 ]; do
  win=$(xdotool search --onlyvisible --name '^Zorp$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.05
  i=$((i + 1))
done
if [ -z "$win" ]; then
  echo "no window appeared"; cat "$work/out.txt"; kill $pid 2>/dev/null; exit 1
fi
sleep 0.7
timeout 20 import -window "$win" "$work/window.png" || { echo "no screenshot"; kill $pid 2>/dev/null; exit 1; }
wait $pid
rc=$?
cat "$work/out.txt"
if [ $rc -ne 0 ]; then echo "program ended with $rc"; exit 1; fi
grep -q "GameCore Start" "$work/home/GameRun.log" || { echo "no run log"; exit 1; }
frames=$(sed -n 's/^zorp: \([0-9]*\) engine frames$/\1/p' "$work/out.txt")
[ -n "$frames" ] && [ "$frames" -gt 0 ] || { echo "the engine did not run"; exit 1; }
size=$(identify -format '%wx%h' "$work/window.png")
[ "$size" = "320x240" ] || { echo "window is $size"; exit 1; }
# Every pixel of the client area is the engine's colour.
colours=$(convert "$work/window.png" -format '%k' info:)
[ "$colours" = "1" ] || { echo "the window shows $colours colours"; exit 1; }
c=$(convert "$work/window.png" -format '%[hex:p{0,0}]' info:)
case "$c" in
  3366CC*) ;;
  *) echo "the window shows $c, not 3366CC"; exit 1 ;;
esac
echo "window shows the engine's picture"
