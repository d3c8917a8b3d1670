#!/usr/bin/env bash
# Runs the demo in a real window on a private Xvfb, as a person would: starts it with --window --frames 30,
# waits for the PNG of its last frame, takes a screenshot of the demo's window alone (ImageMagick's import,
# the window found by its title with xdotool) and requires it to equal that PNG pixel for pixel; then presses
# Escape and expects the demo to end cleanly with its summary.
#   window-test.sh DEMO-BINARY      (run from the project root)
set -euo pipefail
demo=$1
work=$(mktemp -d)
xvfb="" run=""
cleanup() {
  # SDL turns SIGTERM into a quit event, which a demo stuck elsewhere never reads: SIGKILL after a moment.
  if [[ -n "$run" ]]; then kill "$run" 2>/dev/null; sleep 0.5; kill -9 "$run" 2>/dev/null; fi
  # The server goes too, and is waited for: a server still holding the test's output keeps ctest waiting.
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
  return 0
}
trap cleanup EXIT
fail() {
  echo "window test: $*"
  for f in stdout stderr xvfb.log; do [[ -s "$work/$f" ]] && { echo "-- $f:"; cat "$work/$f"; }; done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

"$demo" --window --frames 30 --out "$work/out" >"$work/stdout" 2>"$work/stderr" &
run=$!
for _ in $(seq 300); do
  [[ -s "$work/out/demo.png" ]] && break
  kill -0 "$run" 2>/dev/null || fail "the demo ended before its last frame"
  sleep 0.1
done
[[ -s "$work/out/demo.png" ]] || fail "no frame written in 30 seconds"
# The demo's window, looked up again on every try: under load the window system may
# still be mapping it, and a window id that has gone must not hang a screenshot.
find_window() { timeout 5 xdotool search --onlyvisible --name '^d3ddisplay demo$' 2>/dev/null | tail -1; }
window=""
for _ in $(seq 100); do window=$(find_window || true); [[ -n "$window" ]] && break; sleep 0.1; done
[[ -n "$window" ]] || fail "no window titled 'd3ddisplay demo'"

# The window shows the last frame once its present is through; give it a moment.
same="" differ=""
for _ in $(seq 40); do
  window=$(find_window || true)
  if [[ -n "$window" ]] && timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null; then
    differ=$(compare -metric AE "$work/shot.png" "$work/out/demo.png" null: 2>&1 || true)
    [[ "$differ" == 0 ]] && { same=yes; break; }
  fi
  sleep 0.25
done
[[ -n "$same" ]] || fail "the screenshot of the window ($(identify -format "%wx%h" "$work/shot.png" 2>/dev/null || echo "no screenshot")) differs from the frame written: $differ"

# The key goes to the window found again on each try: under load the id found
# before may already name a window SDL has replaced (X answers BadWindow).
pressed=""
for _ in $(seq 20); do
  window=$(find_window || true)
  if [[ -n "$window" ]] && timeout 5 xdotool key --window "$window" Escape 2>>"$work/xdotool.log"; then
    pressed=yes
    break
  fi
  kill -0 "$run" 2>/dev/null || { pressed=yes; break; }  # already on its way out
  sleep 0.25
done
[[ -n "$pressed" ]] || fail "could not press Escape in the window ($(tail -1 "$work/xdotool.log" 2>/dev/null))"
code=0
timeout 20 tail --pid="$run" -f /dev/null || fail "Escape did not end the demo"
wait "$run" || code=$?
run=""
[[ $code == 0 ]] || fail "the demo exited with $code"
grep -q "30 frames of the game scene, 800 x 600 in a window" "$work/stdout" || fail "no summary"
echo "window test: the window showed the frame written, pixel for pixel; Escape ended the run"
