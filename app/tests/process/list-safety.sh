#!/usr/bin/env bash
# The built program, as a user and a desktop meet it, never loses a play list:
#  - a list that cannot be read whole, handed over while another list is open, changes
#    nothing, and at exit the open list goes back to its own file whole;
#  - a list another program changed while it was open is kept at a shutdown nobody can
#    answer (SIGTERM), and the program's own list is written beside it.
# Run under its own session bus (dbus-run-session).
#
#   list-safety.sh ORBELO32 ORBELO_OBX MIDI_FILE
set -euo pipefail
program=$1
obx=$2
midi=$3

work=$(mktemp -d /tmp/orbelo-safety.XXXXXX)
pid=
cleanup() {
    [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/program.log" >&2 || true; exit 1; }

export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME"
for n in alpha bravo charlie delta echo x y z; do cp "$midi" "$work/$n.mid"; done
entries() { "$obx" dump "$1" | grep -o '"file"' | wc -l; }

service=org.mpris.MediaPlayer2.orbelo32
start_program() {
    "$program" "$@" >"$work/program.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:$service 2>/dev/null | grep -q true && return 0
        sleep 0.1
    done
    fail "the program did not come up on the bus"
}
stop_program() {
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
    wait "$pid" || true
    pid=
}

# A list cut short inside its third entry, opened over a.obx.
"$obx" create "$work/a.obx" "$work/alpha.mid" "$work/bravo.mid" "$work/charlie.mid" >/dev/null
"$obx" create "$work/other.obx" "$work/x.mid" "$work/y.mid" "$work/z.mid" >/dev/null
size=$(stat -c %s "$work/other.obx")
head -c $((size - 300)) "$work/other.obx" >"$work/cut.obx"
start_program "$work/a.obx"
dbus-send --session --print-reply --dest=$service /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Player.OpenUri "string:file://$work/cut.obx" >/dev/null
sleep 1 # the open runs after the call has its answer; its message box then waits
stop_program
[[ $(entries "$work/a.obx") == 3 ]] || fail "a.obx holds $(entries "$work/a.obx") entries after a failed read, not its own 3"
"$obx" dump "$work/a.obx" | grep -q 'charlie.mid' || fail "a.obx lost its own entries"
echo "ok: a failed read left a.obx whole"

# Another program adds two entries to the open list; then the session ends.
"$obx" create --force "$work/L.obx" "$work/alpha.mid" "$work/bravo.mid" "$work/charlie.mid" \
    "$work/delta.mid" "$work/echo.mid" >/dev/null
start_program "$work/L.obx"
sleep 0.5
"$obx" add "$work/L.obx" "$work/x.mid" "$work/y.mid" >/dev/null
stop_program
[[ $(entries "$work/L.obx") == 7 ]] || fail "L.obx holds $(entries "$work/L.obx") entries, not the other program's 7"
aside=$(ls "$work" | grep -E '^L-[0-9]{8}-[0-9]{6}\.obx$' || true)
[[ -n "$aside" ]] || fail "the program's own list was not written beside L.obx"
[[ $(entries "$work/$aside") == 5 ]] || fail "$aside holds $(entries "$work/$aside") entries, not 5"
grep -q 'changed by another program' "$work/program.log" || fail "the shutdown did not say what it did"
echo "ok: the other program's change kept, ours in $aside"
