#!/usr/bin/env bash
# The built program, as a user and a desktop meet it, never loses a play list:
#  - a list that cannot be read whole, handed over while another list is open, changes
#    nothing, and at exit the open list goes back to its own file whole;
#  - a list another program changed while it was open is kept at a shutdown nobody can
#    answer (SIGTERM), and the program's own list is written beside it, even while the
#    program asks about that change;
#  - the desktop's Quit on a list without a name asks nothing: the list is kept in the data
#    folder.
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

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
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
# Waits up to 10 s for the program to end; $1 says what should have ended it.
wait_for_end() {
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$1 did not end the program"
    wait "$pid" || true
    pid=
}
stop_program() {
    kill -TERM "$pid"
    wait_for_end SIGTERM
}
mpris() {
    dbus-send --session --print-reply --dest=$service /org/mpris/MediaPlayer2 "$@" >/dev/null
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

# The same change, and the program asks about it (another list opened over the changed one):
# the session ends while the question is open.
"$obx" create --force "$work/L.obx" "$work/alpha.mid" "$work/bravo.mid" "$work/charlie.mid" >/dev/null
rm -f "$work"/L-*.obx
start_program "$work/L.obx"
mpris org.mpris.MediaPlayer2.Player.Next
sleep 0.5
"$obx" add "$work/L.obx" "$work/x.mid" >/dev/null
mpris org.mpris.MediaPlayer2.Player.OpenUri "string:file://$work/other.obx"
sleep 1 # the question about L.obx waits
stop_program
[[ $(entries "$work/L.obx") == 4 ]] || fail "L.obx holds $(entries "$work/L.obx") entries, not the other program's 4"
aside=$(ls "$work" | grep -E '^L-[0-9]{8}-[0-9]{6}\.obx$' || true)
[[ -n "$aside" && $(entries "$work/$aside") == 3 ]] || fail "the program's own list was not written beside L.obx while it asked"
echo "ok: SIGTERM during the question kept theirs and wrote ours in $aside"

# A new list of MIDI files, without a name; the desktop's Quit asks nothing and keeps it.
start_program "$work/x.mid" "$work/y.mid"
mpris org.mpris.MediaPlayer2.Quit
wait_for_end "Quit"
kept=$(ls "$XDG_DATA_HOME/orbelo32" | grep -E '\.obx$' | head -n 1 || true)
[[ -n "$kept" ]] || fail "Quit did not keep the list without a name in $XDG_DATA_HOME/orbelo32"
[[ $(entries "$XDG_DATA_HOME/orbelo32/$kept") == 2 ]] || fail "$kept does not hold the 2 entries"
echo "ok: Quit kept the unnamed list as $kept"
