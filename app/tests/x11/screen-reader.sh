#!/usr/bin/env bash
# The built program on a real X server with accessibility on, read by an AT-SPI client as a
# screen reader reads it (screen_reader.py); and a message box without a caption has a blank
# title bar. Run under its own session bus (dbus-run-session), which starts the
# accessibility bus on demand.
#
#   screen-reader.sh ORBELO32 ORBELO_DEMO
set -euo pipefail
program=$1
demo=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/orbelo-a11y.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work/program.log" >&2 2>/dev/null || true
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; fail "Xvfb gave no display number"; }
export DISPLAY=:$(head -n 1 "$work/display")
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$demo" "$work/demo" >/dev/null
"$program" --new-instance "$work/demo/demo.obx" >"$work/program.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/screen_reader.py" || fail "the screen reader's view"
kill "${pids[-1]}"

# A list whose only piece is gone: Play says so in a box whose caption is empty.
mkdir -p "$work/gone"
cp "$work/demo/demo.obx" "$work/gone/gone.obx"
rm -rf "$work/demo"
"$program" --new-instance "$work/gone/gone.obx" >"$work/program.log" 2>&1 &
pids+=($!)
main=
for _ in $(seq 1 150); do
    main=$(xdotool search --onlyvisible --name '^Orbelo32 \[gone.obx\]$' 2>/dev/null | head -n 1 || true)
    [[ -n "$main" ]] && break
    sleep 0.1
done
[[ -n "$main" ]] || fail "no main window on gone.obx"
# (The press answers only once the box is closed: the call is not waited for.)
HERE=$here /usr/bin/python3 -c '
import os, sys
sys.path.insert(0, os.environ["HERE"])
import screen_reader as s
app = s.application("orbelo32")
play = s.find(app, role=s.Atspi.Role.PUSH_BUTTON, name="再生")
s.Atspi.set_timeout(1000, -1)
try:
    play.do_action(0)
except s.GLib.Error:
    pass
' || fail "Play could not be pressed"
box=
for _ in $(seq 1 150); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        [[ "$id" == "$main" ]] && continue
        name=$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
        [[ "$name" == " " ]] && box=$id
    done
    [[ -n "$box" ]] && break
    sleep 0.1
done
if [[ -z "$box" ]]; then
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        xprop -id "$id" _NET_WM_NAME >&2 || true
    done
    fail "no message box with a blank title"
fi
echo "ok: the message box's title is blank, not the program's name" >&2
echo "the screen reader hears what the labels show"
