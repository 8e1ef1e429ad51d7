#!/usr/bin/env bash
# Clipped samples and loudness of rendered pieces: orbelo-play --render against the fluidsynth
# program at its defaults (`fluidsynth -ni -F OUT.wav -r 44100 SF FILE.mid`), same SoundFont,
# per corpus:
#   testdata   every MIDI file of testdata/ (files neither program can read are left out)
#   openmsx    the OpenMSX music set of Debian's openttd-openmsx package (GPL-2.0)
#   blupi      the game music of Debian's planetblupi-music-midi package (GPL-3+)
#   (both listed in scripts/deps/outputs.txt; a corpus not installed is left out)
#   worst      all 16 channels fortissimo (orbelo_write_fortissimo, 8 s); here fluidsynth
#              also renders to float (fluidsynth_float: what its mix would be unclipped)
# A second orbelo-play (e.g. a build of an older commit) can be surveyed beside it.
#   bench/outputs/clip-survey.sh [BUILD_DIR] [OTHER_ORBELO_PLAY] [extra orbelo-play options]
#   bench/outputs/clip-survey.sh --summary FILES.tsv...   summary of earlier tables
# Writes one row a file and renderer (clipped samples, clipped %, peak dBFS, RMS dBFS,
# integrated loudness LUFS) to OUT_DIR/files.tsv, then a summary per corpus on stdout.
# OUT_DIR: $SURVEY_OUT or a new temporary folder (kept). SURVEY_CORPORA picks corpora
# (default "testdata openmsx blupi worst"); within a corpus the smaller files go first.
# The blupi pieces are long game loops (10 to 29 minutes each, 2.6 hours in all).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

summarise() {
    echo "per corpus and renderer (clipping: files with a clipped sample; clipped: samples):"
    awk -F'\t' 'FNR > 1 {
    key = $1 "\t" $3
    files[key]++; clipped[key] += $5
    if ($5 > 0) clipping[key]++
    if ($6 > worst[key]) worst[key] = $6
    if ($7 != "-inf" && (!(key in peak) || $7 + 0 > peak[key])) peak[key] = $7 + 0
    if ($9 != "-inf") { lufs[key] += $9; lufsn[key]++ }
}
END {
    printf "%-9s %-16s %5s %8s %12s %9s %9s %10s\n", "corpus", "renderer", "files", "clipping", "clipped", "worst_%", "max_peak", "mean_LUFS"
    n = split("testdata openmsx blupi worst", order, " ")
    m = split("fluidsynth fluidsynth_float orbelo other", rs, " ")
    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
        key = order[i] "\t" rs[j]
        if (!(key in files)) continue
        printf "%-9s %-16s %5d %8d %12d %9.4f %9.2f %10.2f\n", order[i], rs[j], files[key], clipping[key] + 0, clipped[key], worst[key], peak[key], lufsn[key] ? lufs[key] / lufsn[key] : -99
    }
}' "$@"
    # Loudness against fluidsynth file by file: how much louder (LU) each renderer is.
    echo "loudness against fluidsynth, LU (min / mean / max over the files fluidsynth sounds):"
    awk -F'\t' 'FNR > 1 && $9 != "-inf" { l[$1 "\t" $2 "\t" $3] = $9; f[$1 "\t" $2] = 1; r[$3] = 1 }
END {
    for (fr in f) {
        split(fr, p, "\t")
        if (!((fr "\tfluidsynth") in l)) continue
        for (x in r) {
            if (x == "fluidsynth" || !((fr "\t" x) in l)) continue
            d = l[fr "\t" x] - l[fr "\tfluidsynth"]
            k = p[1] "\t" x
            sum[k] += d; cnt[k]++
            if (!(k in lo) || d < lo[k]) lo[k] = d
            if (!(k in hi) || d > hi[k]) hi[k] = d
        }
    }
    for (k in cnt) { split(k, p, "\t"); printf "  %-9s %-16s %+6.2f / %+6.2f / %+6.2f  (%d files)\n", p[1], p[2], lo[k], sum[k] / cnt[k], hi[k], cnt[k] }
}' "$@" | sort
}

if [[ ${1:-} == --summary ]]; then
    shift
    summarise "$@"
    exit 0
fi
build=${1:-$root/build}
other=${2:-}
shift $(($# > 2 ? 2 : $#))
play=$build/sequencer/outputs/orbelo-play
stats=$build/bench/outputs/orbelo_wav_stats
writer=$build/bench/outputs/orbelo_write_fortissimo
sf=${ORBELO_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
declare -A corpus_dir=([openmsx]=/usr/share/games/openttd/baseset/openmsx
                       [blupi]=/usr/share/planetblupi/music)
out=${SURVEY_OUT:-$(mktemp -d /tmp/orbelo-clip-survey.XXXXXX)}
mkdir -p "$out/wav"
for tool in "$play" "$stats" "$writer"; do
    [[ -x $tool ]] || { echo "missing $tool: build orbelo-play orbelo_wav_stats orbelo_write_fortissimo" >&2; exit 1; }
done

renderers=(fluidsynth orbelo)
[[ -n $other ]] && renderers+=(other)

corpora=${SURVEY_CORPORA:-testdata openmsx blupi worst}
declare -A corpus_dir=([testdata]=$root/testdata
                       [openmsx]=/usr/share/games/openttd/baseset/openmsx
                       [blupi]=/usr/share/planetblupi/music
                       [worst]=$out/worst)
mkdir -p "$out/worst"
"$writer" "$out/worst/fortissimo.mid" 8
declare -A corpus_of
files=()
for corpus in $corpora; do
    dir=${corpus_dir[$corpus]:-}
    if [[ ! -d $dir ]]; then
        echo "note: corpus $corpus (${dir:-unknown}) missing, see scripts/deps/outputs.txt" >&2
        continue
    fi
    while IFS= read -r f; do files+=("$f"); corpus_of[$f]=$corpus; done \
        < <(find "$dir" -type f \( -iname '*.mid' -o -iname '*.midi' -o -iname '*.kar' \) \
                -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
done

# render RENDERER FILE.mid OUT.wav: 0 when a WAV came out.
render() {
    case $1 in
    fluidsynth) fluidsynth -ni -F "$3" -r 44100 "$sf" "$2" >/dev/null 2>&1 ;;
    fluidsynth_float)
        fluidsynth -ni -F "$3" -r 44100 -o audio.file.format=float "$sf" "$2" >/dev/null 2>&1 ;;
    orbelo) "$play" "$2" --render "$3" --soundfont "$sf" "${@:4}" >/dev/null 2>&1 ;;
    other) "$other" "$2" --render "$3" --soundfont "$sf" >/dev/null 2>&1 ;;
    esac
    [[ -s $3 ]]
}

table=$out/files.tsv
printf 'corpus\tfile\trenderer\tframes\tclipped\tclipped_pct\tpeak_dBFS\trms_dBFS\tLUFS\n' >"$table"
n=0
for f in "${files[@]}"; do
    n=$((n + 1))
    rows=()
    these=("${renderers[@]}")
    [[ ${corpus_of[$f]} == worst ]] && these+=(fluidsynth_float)
    for r in "${these[@]}"; do
        wav=$out/wav/$n-$r.wav
        rm -f "$wav"
        if ! render "$r" "$f" "$wav" "$@"; then
            rows=()
            break
        fi
        rows+=("$(printf '%s\t%s\t%s\t' "${corpus_of[$f]}" "$(basename "$f")" "$r")$("$stats" "$wav" | cut -f2-)")
        rm -f "$wav"
    done
    # Only files that every renderer could render are compared.
    ((${#rows[@]})) && printf '%s\n' "${rows[@]}" >>"$table"
done

echo "SoundFont $sf; per-file figures in $table"
echo "orbelo-play options: ${*:-(defaults)}"
summarise "$table"
