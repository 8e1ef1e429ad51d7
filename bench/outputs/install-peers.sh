#!/usr/bin/env bash
# The players that compare-players.sh measures orbelo32 against, from Debian: a desktop music
# player with a FluidSynth MIDI plugin (audacious), a media player with one (cvlc), TiMidity++
# and the fluidsynth program, all playing the same SoundFont. Only for the benchmark: the
# tests need none of them. A package that cannot be installed is reported and left out.
#   bench/outputs/install-peers.sh
set -uo pipefail
packages=(audacious audacious-plugins vlc-bin vlc-plugin-base vlc-plugin-fluidsynth timidity
          fluidsynth timgm6mb-soundfont)
export DEBIAN_FRONTEND=noninteractive
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq || true
if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"; then
    for p in "${packages[@]}"; do
        "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$p" ||
            echo "install-peers: $p not installed" >&2
    done
fi
