#!/usr/bin/env bash
# orbelo-play on what a user may hand it: files that are no regular file, files too large, a
# piece too long to render, and a render ended by a signal.
set -u
play=${1:?path to orbelo-play}
midi=${2:?folder of the test MIDI files}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
check() { # name expected actual
    if [[ "$2" != "$3" ]]; then
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}
# Whether anything of OUT.wav is in the folder: the file or its temporary file.
leftovers() { ls -A | grep -c 'out\.wav' || true; }

# One note held for HOURS at 120 bpm and 96 ticks a quarter: a file of a few dozen bytes.
# LOOP (any second argument): controller 111 marks a loop from the start.
held_note() {
    python3 - "$1" "${2:-}" <<'EOF'
import sys
ticks = int(float(sys.argv[1]) * 3600 * 2 * 96)
groups = []
while True:
    groups.append(ticks & 0x7F)
    ticks >>= 7
    if not ticks:
        break
groups.reverse()
delta = bytes([g | 0x80 for g in groups[:-1]] + [groups[-1]])
loop = b"\x00\xb0\x6f\x00" if sys.argv[2] else b""
track = loop + b"\x00\x90\x3c\x40" + delta + b"\x80\x3c\x40\x00\xff\x2f\x00"
sys.stdout.buffer.write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk" + len(track).to_bytes(4, "big") + track)
EOF
}

# What is no regular file is refused at once with the message for a file that cannot be read
# (a FIFO without a writer would hold a plain open forever: timeout would end it with 124).
mkfifo fifo.mid fifo.sf2
timeout 10 "$play" fifo.mid --info 2>err.txt
check "a FIFO as the MIDI file exits 1" 1 $?
check "a FIFO as the MIDI file says why" "orbelo-play: cannot read fifo.mid" "$(cat err.txt)"
timeout 10 "$play" "$midi/test-c-major-scale.mid" --soundfont fifo.sf2 --render out.wav 2>err.txt
check "a FIFO as the SoundFont exits 1" 1 $?
check "a FIFO as the SoundFont says why" "orbelo-play: SoundFont fifo.sf2 cannot be read (error 266)" "$(cat err.txt)"

# A file over the 256 MiB limit is refused by its size, before it is read: in 200 MB of
# address space, reading it first would fail for want of memory.
truncate -s 300M huge.mid
if [[ -n "${ORBELO_SANITIZED:-}" ]]; then
    "$play" huge.mid --info 2>err.txt
else
    (ulimit -v 200000 && exec "$play" huge.mid --info) 2>err.txt
fi
check "a huge file exits 1" 1 $?
check "a huge file says why" "orbelo-play: huge.mid is too large for a MIDI file" "$(cat err.txt)"
rm huge.mid

# A render longer than its limit (2 hours unless --max-length says otherwise) is refused
# before anything is written; one that fits the limit renders.
held_note 2.5 >long.mid
"$play" long.mid --render out.wav 2>err.txt
check "a render over the limit exits 1" 1 $?
check "a render over the limit says why" "orbelo-play: long.mid lasts 2:30:00, longer than the limit of 2:00:00 for a render (--max-length sets it)" "$(cat err.txt)"
"$play" long.mid --render out.wav --speed 2 --max-length 1.2h 2>err.txt
check "a render over a limit in hours exits 1" 1 $?
check "a render over a limit in hours says why" "orbelo-play: long.mid lasts 1:15:00 at this speed, longer than the limit of 1:12:00 for a render (--max-length sets it)" "$(cat err.txt)"
check "a refused render writes nothing" 0 "$(leftovers)"
"$play" "$midi/test-c-major-scale.mid" --render out.wav --max-length 3s 2>/dev/null
check "a render over a limit in seconds exits 1" 1 $?
"$play" "$midi/test-c-major-scale.mid" --render out.wav --max-length 1m
check "a render within its limit" 0 $?
check "a render within its limit writes the file" 1 "$(leftovers)"
rm -f out.wav
for bad in 0 -5 5x 1.5d ""; do
    "$play" "$midi/test-c-major-scale.mid" --render out.wav --max-length "$bad" 2>err.txt
    check "--max-length '$bad' exits 1" 1 $?
    check "--max-length '$bad' says why" "orbelo-play: --max-length takes seconds, or a number with s, m or h (90m, 1.5h)" "$(head -n 1 err.txt)"
done
"$play" "$midi/test-c-major-scale.mid" --max-length 1m 2>/dev/null
check "--max-length without --render exits 1" 1 $?

# --lyrics: each lyric with its time in ms (a quarter is 500 ms), "/" where a line starts;
# --info names the file's own title. The texts are Shift-JIS.
python3 - <<'EOF'
def meta(delta, kind, text):
    return bytes([delta, 0xFF, kind, len(text)]) + text
track = (meta(0, 0x03, "さくら".encode("cp932")) + meta(0, 0x05, "さ".encode("cp932"))
         + meta(96, 0x05, "く".encode("cp932")) + meta(96, 0x05, "/ら".encode("cp932"))
         + b"\x00\xff\x2f\x00")
open("lyrics.mid", "wb").write(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk" + len(track).to_bytes(4, "big") + track)
EOF
check "--lyrics prints time and text" "$(printf '0\tさ\n500\tく\n1000\t/ら')" "$("$play" lyrics.mid --lyrics)"
check "--info names the file's title" 1 "$("$play" lyrics.mid --info | grep -c '"title": "さくら"')"

# --loops: 1 to 99 times; a kept loop counts toward the render's length limit up front (a
# two-minute loop 99 times is longer than the default two hours).
"$play" lyrics.mid --loops 0 >/dev/null 2>&1
check "--loops 0 is refused" 1 $?
"$play" lyrics.mid --loops 100 >/dev/null 2>&1
check "--loops 100 is refused" 1 $?
held_note 0.0334 loop >loop.mid
timeout 10 "$play" loop.mid --loops 99 --render out.wav >/dev/null 2>&1
check "a render 99 loops long is refused at once" 1 $?
check "and leaves nothing" 0 "$(leftovers)"

# SIGTERM or SIGINT during a render: the temporary file goes and the program ends by the
# signal (143, 130). Job control gives the render its own process group, where SIGINT is
# not ignored as in a script's background jobs.
held_note 5.5 >six.mid
set -m
for sig in TERM INT; do
    "$play" six.mid --render out.wav --max-length 6h &
    pid=$!
    for _ in $(seq 1 200); do # until the render writes, at most 20 s
        [[ $(leftovers) != 0 ]] && break
        sleep 0.1
    done
    check "SIG$sig: the render had begun" 1 "$(leftovers)"
    kill -"$sig" "$pid"
    wait "$pid"
    status=$?
    check "SIG$sig ends the render by the signal" $((128 + $(kill -l "$sig"))) $status
    check "SIG$sig leaves nothing of out.wav" 0 "$(leftovers)"
done
set +m

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "orbelo-play: all checks passed"
