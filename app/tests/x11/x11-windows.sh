#!/usr/bin/env bash
# The program on a real X server with a window manager, as a desktop shows it: each window's
# title (_NET_WM_NAME) is exactly the caption the program gives it, and the list editor opens
# beside the main window wherever the window manager has put that.
#
#   x11-windows.sh ORBELO32 ORBELO_OBX MIDI_FILE
set -euo pipefail
program=$1
obx=$2
midi=$3

work=$(mktemp -d /tmp/orbelo-x11.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display of our own, numbered by the X server itself (-displayfd): it takes the first number
# free of lock files and sockets alike, so another X server on this machine cannot answer for it.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=($xvfb)
for _ in $(seq 1 300); do
    [[ -s "$work/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb gave no display number in 30 s"
export DISPLAY=:$(head -n 1 "$work/display")
# The window manager, ready once it says it can activate windows (xdotool asks for that).
openbox >"$work/openbox.log" 2>&1 &
wm=$!
pids+=($wm)
for _ in $(seq 1 300); do
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW' && break
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.log" >&2; fail "openbox ended"; }
    sleep 0.1
done
xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW' ||
    { cat "$work/openbox.log" >&2; fail "openbox did not manage the display in 30 s"; }

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
cp "$midi" "$work/alpha.mid"
"$obx" create "$work/a.obx" "$work/alpha.mid" >/dev/null

# The window whose title is exactly $1 (polls for up to 15 s).
window_named() {
    local id
    for _ in $(seq 1 150); do
        id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# The _NET_WM_NAME of window $1, without the quotes.
net_wm_name() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}
expect_title() {
    local id name
    id=$(window_named "$1") || { xwininfo -root -tree | grep -v 'has no name' >&2; fail "no window titled '$1'"; }
    name=$(net_wm_name "$id")
    [[ "$name" == "$1" ]] || fail "_NET_WM_NAME is '$name', not '$1'"
    echo "ok: '$1'" >&2
    echo "$id"
}

# A message box at start: a file that is not a list.
printf 'not a list\n' >"$work/bad.obx"
"$program" "$work/bad.obx" >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
box=$(expect_title "ファイルテーブル")
xdotool windowactivate --sync "$box" key Return
expect_title "Orbelo32 [新規ﾃﾞｰﾀ]" >/dev/null
kill "$first"
wait "$first" || true

# The main window on a list, moved by the window manager, then the list editor (Ctrl+E).
"$program" "$work/a.obx" >"$work/second.log" 2>&1 &
pids+=($!)
main=$(expect_title "Orbelo32 [a.obx]")
xdotool windowmove --sync "$main" 400 300 || true
sleep 0.3
xdotool windowactivate --sync "$main" key ctrl+e
editor=$(expect_title "データの編集")
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
eval "$(xdotool getwindowgeometry --shell "$editor" | sed 's/^/EDIT_/')"
echo "main at $MAIN_X,$MAIN_Y ${MAIN_WIDTH}x$MAIN_HEIGHT, editor at $EDIT_X,$EDIT_Y" >&2
# Beside the main window on its right, at about its top (the frame is a few pixels wide).
((EDIT_X >= MAIN_X + MAIN_WIDTH && EDIT_X <= MAIN_X + MAIN_WIDTH + 40)) ||
    fail "the editor is at x=$EDIT_X, not beside the main window (right edge $((MAIN_X + MAIN_WIDTH)))"
((EDIT_Y >= MAIN_Y - 40 && EDIT_Y <= MAIN_Y + 40)) ||
    fail "the editor is at y=$EDIT_Y, not at the main window's top ($MAIN_Y)"
echo "all windows titled and placed as the program says"
