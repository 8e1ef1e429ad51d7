#!/usr/bin/env bash
# orbelo-play against the fluidsynth program on the same MIDI file and SoundFont, same run:
#   render speed: orbelo-play FILE --render OUT.wav  vs  fluidsynth -ni -F OUT.wav -r 44100
#   real-time CPU: orbelo-play FILE (PulseAudio)     vs  fluidsynth -ni -a pulseaudio
# The file is the dense piece of the benchmarks unless one is given.
#   bench/outputs/compare-cli.sh [BUILD_DIR] [FILE.mid]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
play=$build/sequencer/outputs/orbelo-play
sf=${ORBELO_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
work=$(mktemp -d /tmp/orbelo-compare.XXXXXX)
# Its own folder: the PulseAudio daemon runs as its own user and must reach its socket.
services_dir=$(mktemp -d /tmp/orbelo-compare-services.XXXXXX)
trap '"$root"/scripts/services stop "$services_dir"; rm -rf "$work" "$services_dir"' EXIT
"$root"/scripts/services start "$services_dir" >/dev/null
. "$services_dir/env"

mid=${2:-$work/dense.mid}
[[ -n "${2:-}" ]] || "$build"/bench/outputs/orbelo_bench_outputs_live write-dense 30 "$mid"

# "real user sys" seconds of one command (its children included).
measure() {
    local TIMEFORMAT='%R %U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | tail -n 1
}

echo "file $mid, SoundFont $sf"
echo "== render speed (3 runs each, alternating)"
ours_total=0
theirs_total=0
for i in 1 2 3; do
    read -r r u s < <(measure "$play" "$mid" --render "$work/ours.wav" --soundfont "$sf")
    echo "orbelo-play --render            real $r user $u sys $s"
    ours_total=$(echo "$ours_total + $r" | bc -l)
    read -r r u s < <(measure fluidsynth -ni -F "$work/theirs.wav" -r 44100 "$sf" "$mid")
    echo "fluidsynth -ni -F out.wav -r 44100  real $r user $u sys $s"
    theirs_total=$(echo "$theirs_total + $r" | bc -l)
done
echo "render ratio ours/fluidsynth (wall): $(echo "$ours_total / $theirs_total" | bc -l | cut -c1-5)  (goal <= 1.0)"

echo "== real-time CPU into the PulseAudio null sink"
read -r r1 u1 s1 < <(measure "$play" "$mid" --soundfont "$sf")
echo "orbelo-play                     real $r1 user $u1 sys $s1"
read -r r2 u2 s2 < <(measure fluidsynth -ni -a pulseaudio "$sf" "$mid")
echo "fluidsynth -ni -a pulseaudio    real $r2 user $u2 sys $s2"
ours=$(echo "($u1 + $s1) / $r1" | bc -l)
theirs=$(echo "($u2 + $s2) / $r2" | bc -l)
echo "CPU share of a core: ours $(echo "$ours * 100" | bc -l | cut -c1-5) %, fluidsynth $(echo "$theirs * 100" | bc -l | cut -c1-5) %"
echo "CPU ratio ours/fluidsynth: $(echo "$ours / $theirs" | bc -l | cut -c1-5)  (goal <= 0.3)"
