#!/usr/bin/env bash
# Starts the program under Xvfb with its self-test hook: the window loads the embedded boot page,
# the page invokes `track_event` through the WebKitGTK bridge, and the program writes the answer
# and a screenshot, then quits.
set -euo pipefail
program=$1
if ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "skipped: xvfb-run or Xvfb is missing (scripts/setup installs xvfb and xauth)"
  exit 77
fi
work=$(mktemp -d)
# The web view's helper processes may still be ending when the program returns.
trap 'sleep 0.2; rm -rf "$work" 2>/dev/null || true' EXIT
mkdir -p "$work/home"
# xvfb-run -a can lose the race for a display number to another test: try up to three times.
for attempt in 1 2 3; do
  rm -rf "$work/out"
  if HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" MESA_SHADER_CACHE_DISABLE=true TMPDIR="$work" VDN_LOG_PATH="$work/vdn.log" \
    VEYDRIN_SELF_TEST_DIR="$work/out" \
    timeout 100 xvfb-run -a -s "-screen 0 1600x1000x24" "$program" >"$work/stdout.txt" 2>"$work/stderr.txt"; then
    break
  fi
  echo "attempt $attempt failed:"; tail -5 "$work/stderr.txt"
  [ "$attempt" -lt 3 ] || { cat "$work/vdn.log" 2>/dev/null; exit 1; }
done
fail() { echo "FAILED: $*"; cat "$work/vdn.log" "$work/out/result.json" 2>/dev/null; exit 1; }
[ -f "$work/out/result.json" ] || fail "no self-test result"
grep -q '"ok":true' "$work/out/result.json" || fail "the invoke round trip did not succeed"
grep -q '"value":null' "$work/out/result.json" || fail "unexpected result"
grep -q '"title":"Veydrin"' "$work/out/result.json" || fail "the boot page was not shown"
grep -q '"version":"3.1.1"' "$work/out/result.json" || fail "no version from the window layer"
grep -q '"event":{"n":1}' "$work/out/result.json" || fail "the event did not come back"
grep -q '"acl":"Command window.set_title not allowed by ACL"' "$work/out/result.json" || fail "a refused operation went through"
grep -Eq '"painted_ago_ms":[0-9]' "$work/out/result.json" || fail "the dashboard's first paint was not marked"
[ -s "$work/out/screenshot.png" ] || fail "no screenshot"
head -c 8 "$work/out/screenshot.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "screenshot is not a PNG"
grep -q 'window first IPC call answered' "$work/vdn.log" || fail "no IPC answer logged"
grep -q 'startup async init complete' "$work/vdn.log" || fail "start-up initialisation did not finish"
grep -q "DEBUG: API Access Token loaded (36 chars)" "$work/stdout.txt" || fail "no API settings lines"
grep -q 'main window icon applied' "$work/vdn.log" || fail "the window icon was not applied"
grep -qx '128x128' "$work/out/window-icon.txt" || fail "the window does not carry the 128x128 icon"
echo "window smoke test passed"
