#!/usr/bin/env bash
# Runs the benchmarks of the real outputs, each against its reference in the same run:
# synthesizer onsets (offline), JACK MIDI timing (ours vs RtMidi's JACK backend), real-time
# CPU into the PulseAudio null sink (ours vs fluidsynth -a pulseaudio) and render speed
# (ours vs fluidsynth -F). Starts its own sound services and stops them at the end.
#   bench/outputs/run-live.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bin=$build/bench/outputs

services_dir=$(mktemp -d /tmp/orbelo-bench-services.XXXXXX)
trap '"$root"/scripts/services stop "$services_dir"; rm -rf "$services_dir"' EXIT
"$root"/scripts/services start "$services_dir"
. "$services_dir/env"

echo "== synthesizer onsets and offline render ($bin/orbelo_bench_synth_onsets)"
"$bin"/orbelo_bench_synth_onsets
echo "== JACK MIDI timing ($bin/orbelo_bench_outputs_live jack-midi 1500)"
"$bin"/orbelo_bench_outputs_live jack-midi 1500
echo "== stop latency of the synthesizer on the JACK graph ($bin/orbelo_bench_outputs_live stop-latency 10)"
"$bin"/orbelo_bench_outputs_live stop-latency 10
echo "== render speed ($bin/orbelo_bench_outputs_live render 60)"
"$bin"/orbelo_bench_outputs_live render 60
echo "== real-time CPU ($bin/orbelo_bench_outputs_live cpu 20 9)"
"$bin"/orbelo_bench_outputs_live cpu 20 9
echo "== real-time CPU, a lighter piece ($bin/orbelo_bench_outputs_live cpu 20 3)"
"$bin"/orbelo_bench_outputs_live cpu 20 3
echo "== CPU while the synthesizer is open and silent ($bin/orbelo_bench_outputs_live idle 10)"
"$bin"/orbelo_bench_outputs_live idle 10
