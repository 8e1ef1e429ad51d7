#!/usr/bin/env bash
# orbelo32 against the players of the desktop on two pieces, same SoundFont, same PulseAudio
# null sink, side by side in one run:
#   light: test-all-gm-sounds.mid (found under testdata/, or $ORBELO_LIGHT_MIDI)
#   dense: the benchmarks' dense piece (orbelo_bench_outputs_live write-dense)
# Each player plays each piece for $SECONDS_PER_RUN seconds (default 30) after a short
# warm-up: CPU from /proc (utime + stime of the process and its children over the window),
# context switches (every thread's, from /proc/PID/task/*/status) and peak memory (VmHWM).
# orbelo32 runs offscreen on a list of one piece, started and stopped through MPRIS on a
# private D-Bus session. Then the time from a Stop (and a Pause) to the null sink's silence.
# The peers come from bench/outputs/install-peers.sh; a missing or failing one is reported
# and skipped.
#   bench/outputs/compare-players.sh [BUILD_DIR]
# SECONDS_PER_RUN=N plays N seconds a player; ONLY_SILENCE=1 measures only the silence;
# PEERS="audacious vlc" plays only those peers (PEERS="" none).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=${ORBELO32_PROGRAM:-$build/app/orbelo32}
obx=$build/playtable/orbelo-obx
live=$build/bench/outputs/orbelo_bench_outputs_live
sf=${ORBELO_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
window=${SECONDS_PER_RUN:-30}
warmup=3
work=$(mktemp -d /tmp/orbelo-players.XXXXXX)
chmod 0755 "$work"
services_dir=""
bus_pid=""
player_pid=""

cleanup() {
    [[ -n "$player_pid" ]] && kill "$player_pid" 2>/dev/null
    [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null
    [[ -n "$services_dir" ]] && "$root"/scripts/services stop "$services_dir"
    rm -rf "$work" "$services_dir"
}
trap cleanup EXIT

for f in "$program" "$obx" "$live"; do
    [[ -x "$f" ]] || { echo "compare-players: $f is not built" >&2; exit 1; }
done
if [[ -z "${PULSE_SERVER:-}" ]] || ! pactl info >/dev/null 2>&1; then
    services_dir=$(mktemp -d /tmp/orbelo-players-services.XXXXXX)
    "$root"/scripts/services start "$services_dir" >/dev/null || exit 1
    . "$services_dir/env"
fi
sink=${ORBELO_NULL_SINK:-orbelo_null}

light=${ORBELO_LIGHT_MIDI:-$(find "$root/testdata" -name test-all-gm-sounds.mid 2>/dev/null | head -n 1)}
dense=$work/dense.mid
"$live" write-dense $((window + warmup + 10)) "$dense" || exit 1
pieces=()
[[ -n "$light" && -r "$light" ]] && pieces+=("light:$light") ||
    echo "light piece test-all-gm-sounds.mid not found (set ORBELO_LIGHT_MIDI): skipped"
pieces+=("dense:$dense")

# The process and its descendants, one pid a line.
tree() {
    local pid=$1 child
    echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        tree "$child"
    done
}
# Clock ticks of CPU (user + system) of a process tree.
ticks() {
    local sum=0 p
    for p in $(tree "$1"); do
        # Fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
        local rest
        rest=$(sed 's/.*) //' /proc/"$p"/stat 2>/dev/null) || continue
        set -- $rest
        sum=$((sum + ${12:-0} + ${13:-0}))
    done
    echo "$sum"
}
# Context switches (voluntary + involuntary) of every thread of a process tree.
switches() {
    local sum=0 p
    for p in $(tree "$1"); do
        sum=$((sum + $(cat /proc/"$p"/task/*/status 2>/dev/null |
            awk '/ctxt_switches/ { s += $2 } END { print s + 0 }')))
    done
    echo "$sum"
}
peak_kb() {
    awk '/VmHWM/ { print $2 }' /proc/"$1"/status 2>/dev/null
}

hz=$(getconf CLK_TCK)
declare -A cpu
results=$work/results
: >"$results"

# measure NAME PIECE: the player already runs as $player_pid.
measure() {
    local name=$1 piece=$2
    sleep "$warmup"
    if ! kill -0 "$player_pid" 2>/dev/null; then
        echo "  $name: ended before the window (skipped)"
        return 1
    fi
    local t0 c0 s0 t1 c1 s1 hwm shm
    t0=$(date +%s.%N)
    c0=$(ticks "$player_pid")
    s0=$(switches "$player_pid")
    sleep "$window"
    t1=$(date +%s.%N)
    if ! kill -0 "$player_pid" 2>/dev/null; then
        echo "  $name: ended within the window (skipped)"
        return 1
    fi
    c1=$(ticks "$player_pid")
    s1=$(switches "$player_pid")
    hwm=$(peak_kb "$player_pid")
    # Shared memory mapped from servers (a JACK client maps the server's segments): part of
    # VmHWM, but not the player's own.
    shm=$(awk '/RssShmem/ { print $2 }' /proc/"$player_pid"/status 2>/dev/null)
    local pct rate
    pct=$(echo "($c1 - $c0) / $hz / ($t1 - $t0) * 100" | bc -l)
    rate=$(echo "($s1 - $s0) / ($t1 - $t0)" | bc -l)
    printf '  %-12s CPU %5.2f %% of a core  %6.0f switches/s  peak %6.1f MB (shared now %5.1f MB)\n' \
        "$name" "$pct" "$rate" "$(echo "${hwm:-0} / 1024" | bc -l)" "$(echo "${shm:-0} / 1024" | bc -l)"
    echo "$piece $name $pct" >>"$results"
}

finish() {
    if [[ -n "$player_pid" ]]; then
        kill "$player_pid" 2>/dev/null
        wait "$player_pid" 2>/dev/null
        player_pid=""
    fi
}

# Whether a stream plays into the sink (the player opened its output).
wait_stream() {
    for _ in $(seq 1 100); do
        pactl list short sink-inputs 2>/dev/null | grep -q . && return 0
        sleep 0.1
    done
    return 1
}

# The private session bus of orbelo32's MPRIS interface.
read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
    tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS=$bus_address
mpris() {
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orbelo32 \
        /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player."$1" >/dev/null 2>&1
}
start_orbelo() {
    local piece=$1 home=$work/orbelo-home
    rm -rf "$home"
    mkdir -p "$home/config"
    rm -f "$work/one.obx"
    "$obx" create "$work/one.obx" "$piece" >/dev/null || return 1
    HOME=$home XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=offscreen ORBELO_SOUNDFONT=$sf \
        "$program" --new-instance "$work/one.obx" >"$work/orbelo.log" 2>&1 &
    player_pid=$!
    for _ in $(seq 1 300); do
        mpris Play && return 0
        sleep 0.1
    done
    echo "  orbelo32: no MPRIS interface; its log:" >&2
    tail -n 5 "$work/orbelo.log" >&2
    return 1
}

peer_home=$work/peer-home
mkdir -p "$peer_home/.config/audacious"
chmod -R 0777 "$peer_home"
cat >"$peer_home/.config/audacious/config" <<EOF
[amidiplug]
fsyn_soundfont_file=$sf

[audacious]
output_plugin=pulse_audio
EOF
echo "default_driver=pulse" >"$peer_home/.libao"
cp "$work/dense.mid" "$peer_home/" 2>/dev/null
# VLC refuses to run as root: it runs as nobody, which must reach the files.
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

start_peer() {
    local name=$1 piece=$2
    case $name in
    audacious)
        HOME=$peer_home XDG_CONFIG_HOME=$peer_home/.config audacious -H "$piece" \
            >"$work/$name.log" 2>&1 &
        ;;
    vlc)
        cp "$piece" "$peer_home/piece.mid"
        chmod 0644 "$peer_home/piece.mid"
        HOME=$peer_home "${as_user[@]}" cvlc --no-video --aout=pulse --soundfont="$sf" \
            --play-and-exit "$peer_home/piece.mid" >"$work/$name.log" 2>&1 &
        ;;
    timidity)
        HOME=$peer_home timidity -OO -x "soundfont $sf" "$piece" >"$work/$name.log" 2>&1 &
        ;;
    fluidsynth)
        fluidsynth -ni -a pulseaudio "$sf" "$piece" >"$work/$name.log" 2>&1 &
        ;;
    esac
    player_pid=$!
}

echo "SoundFont $sf, $window s a player after $warmup s"
# ONLY_SILENCE=1: only the silence after stop.
[[ -n "${ONLY_SILENCE:-}" ]] && pieces=()
for entry in "${pieces[@]}"; do
    piece=${entry%%:*}
    file=${entry#*:}
    echo "== $piece: $file"
    if start_orbelo "$file"; then
        measure orbelo32 "$piece"
    fi
    finish
    for peer in ${PEERS-audacious vlc timidity fluidsynth}; do
        command -v "$([[ $peer == vlc ]] && echo cvlc || echo $peer)" >/dev/null || {
            echo "  $peer: not installed (bench/outputs/install-peers.sh), skipped"
            continue
        }
        start_peer "$peer" "$file"
        if ! wait_stream; then
            echo "  $peer: no stream in the sink (skipped); its log:"
            tail -n 3 "$work/$peer.log" | sed 's/^/    /'
            finish
            continue
        fi
        measure "$peer" "$piece" || tail -n 3 "$work/$peer.log" | sed 's/^/    /'
        finish
    done
done

((${#pieces[@]})) && echo "== ratios (orbelo32's CPU / the lightest peer's)"
for entry in "${pieces[@]}"; do
    piece=${entry%%:*}
    ours=$(awk -v p="$piece" '$1 == p && $2 == "orbelo32" { print $3 }' "$results")
    best=$(awk -v p="$piece" '$1 == p && $2 != "orbelo32" { if (b == "" || $3 < b) { b = $3; n = $2 } }
        END { print b, n }' "$results")
    read -r best_cpu best_name <<<"$best"
    if [[ -n "$ours" && -n "$best_cpu" ]]; then
        printf 'ratio cpu %s vs best peer: %.2f  (%s)\n' "$piece" \
            "$(echo "$ours / $best_cpu" | bc -l)" "$best_name"
    else
        echo "ratio cpu $piece vs best peer: none (no measurement)"
    fi
done

# Silence after Stop and Pause: the null sink's monitor recorded with a short latency; the
# recording's length when the request goes out marks its time; the silence begins where the
# recording stays below -60 dBFS.
echo "== silence after stop (dense piece, orbelo32)"
start_orbelo "$dense" || exit 1
wait_stream
times=()
for round in 1 2 3 4 5 6; do
    request=$([[ $((round % 2)) -eq 1 ]] && echo Stop || echo Pause)
    raw=$work/rec-$round.raw
    parec -d "$sink.monitor" --raw --format=s16le --rate=48000 --channels=2 --latency-msec=5 \
        "$raw" &
    rec_pid=$!
    sleep 2
    at=$(stat -c %s "$raw")
    mpris "$request"
    sleep 1
    kill -INT "$rec_pid"
    wait "$rec_pid" 2>/dev/null
    ms=$(python3 - "$raw" "$at" <<'PY'
import array, sys
data = array.array("h")
with open(sys.argv[1], "rb") as f:
    data.frombytes(f.read())
at = int(sys.argv[2]) // 2
loud = [i for i in range(at, len(data)) if abs(data[i]) > 32]
heard = any(abs(v) > 32 for v in data[max(0, at - 9600):at])
if not heard:
    print("none")
elif not loud:
    print(0.0)
else:
    print(round((loud[-1] + 1 - at) / 2 / 48.0, 1))
PY
)
    echo "  $request: silence after ${ms} ms"
    [[ $ms != none ]] && times+=("$ms")
    mpris Play
    sleep 1.5
done
finish
if ((${#times[@]})); then
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    echo "silence after stop: $(echo "$sorted" | tail -n 1) ms  (max; median $(echo "$sorted" |
        sed -n "$(((${#times[@]} + 1) / 2))p") ms; goal <= 50)"
else
    echo "silence after stop: none measured (nothing heard before the requests)"
fi
