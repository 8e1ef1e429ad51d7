#!/usr/bin/env bash
# check-install.sh BUILD_DIR SOURCE_DIR VERSION
# Installs the build into a scratch prefix and checks the installation from there: the
# installed tools run and find their plugins without any environment variable, every
# shared object resolves its libraries, the desktop entry, metainfo and manual pages
# validate, and the play list's MIME type is recognised by name and by content.
set -euo pipefail
build=$1
source=$2
version=$3
testdata=$source/testdata/midi/jazz-soft

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null || fail "$1 is missing (Debian package $2): run scripts/setup"
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need update-mime-database shared-mime-info
need gio libglib2.0-bin
need groff groff-base

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbelo-desk-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install"; }
echo "installed into $prefix"

# The files a desktop installation needs, in their FHS places.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
expected=(
    bin/orbelo-play
    bin/orbelo-obx
    bin/orbelo-controls
    "$libdir"/orbelo32/liborbelo-component.so
    "$libdir"/orbelo32/plugins/tunestak.so
    "$libdir"/orbelo32/plugins/rowlux.so
    share/applications/orbelo32.desktop
    share/metainfo/org.orbelo.orbelo32.metainfo.xml
    share/mime/packages/orbelo32.xml
    share/icons/hicolor/scalable/apps/orbelo32.svg
    share/orbelo32/orbelo32.svg
    share/man/man1/orbelo32.1.gz
    share/man/man1/orbelo-play.1.gz
    share/man/man1/orbelo-obx.1.gz
    share/man/man1/orbelo-demo.1.gz
    share/man/man1/orbelo-controls.1.gz
    bin/orbelo-demo
    share/doc/orbelo32/copyright
    share/orbelo32/help/index.html
    share/orbelo32/help/en/index.html
    share/orbelo32/translations/orbelo32_en.qm
    share/orbelo32/demo/demo.obx
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/orbelo32.png")
done
for f in "${expected[@]}"; do
    [[ -e $prefix/$f ]] || fail "not installed: $f"
done
designer=$(find "$prefix" -path '*/qt6/plugins/designer/orbelo-designer-controls.so')
[[ -n $designer ]] || fail "the designer plugin is not in a qt6/plugins/designer folder"
echo "designer plugin: ${designer#"$prefix"/}"

# Each PNG has the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/orbelo32.png
    got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [[ $got == "${size}x${size}" ]] || fail "$png is $got"
done

# Every installed shared object and program resolves its libraries (run paths).
while IFS= read -r -d '' f; do
    missing=$(ldd "$f" 2>&1 | grep 'not found' || true)
    [[ -z $missing ]] || fail "${f#"$prefix"/}: $missing"
done < <(find "$prefix" -type f \( -name '*.so*' -o -path '*/bin/*' \) -print0)

# The installed tools, run from the prefix.
"$prefix"/bin/orbelo-play --help | grep -q '^usage: orbelo-play' || fail "orbelo-play --help"
"$prefix"/bin/orbelo-play "$testdata"/test-c-major-scale.mid --info | grep -q '"format": 0' ||
    fail "orbelo-play --info"
"$prefix"/bin/orbelo-obx --help | grep -q '^usage: orbelo-obx' || fail "orbelo-obx --help"
"$prefix"/bin/orbelo-controls --create >"$scratch/controls.txt" 2>&1 ||
    { cat "$scratch/controls.txt" >&2; fail "orbelo-controls --create"; }
for plugin in rowlux tunestak; do
    grep -q "$prefix/$libdir/orbelo32/plugins/$plugin.so" "$scratch/controls.txt" ||
        fail "the installed $plugin plugin was not found"
done
if [[ -x $prefix/bin/orbelo32 ]]; then
    "$prefix"/bin/orbelo32 --version | grep -q 'Orbelo32' || fail "orbelo32 --version"
    echo "orbelo32 --version: $("$prefix"/bin/orbelo32 --version | head -1)"
elif [[ -e $build/app/orbelo32 ]]; then
    fail "build/app/orbelo32 exists but is not installed"
else
    echo "SKIPPED: orbelo32 --version (the program is not built yet: no $build/app/orbelo32)"
fi

# Desktop entry and metainfo.
desktop-file-validate "$prefix"/share/applications/orbelo32.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix"/share/metainfo/org.orbelo.orbelo32.metainfo.xml ||
    fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$prefix"/share/metainfo/org.orbelo.orbelo32.metainfo.xml ||
    fail "the metainfo has no release $version"
grep -q '^Icon=orbelo32$' "$prefix"/share/applications/orbelo32.desktop || fail "Icon="

# Manual pages: groff's warnings are failures.
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
    zcat "$page" | grep -q "$version" || fail "$(basename "$page") does not name version $version"
done

# Every option a tool's --help names is in its manual page.
man_text() { zcat "$prefix/share/man/man1/$1.1.gz" | sed 's/\\-/-/g'; }
check_options() { # page, help text
    local option text
    # Read once: grep -q leaving a pipe early would fail the pipeline (pipefail, SIGPIPE).
    text=$(man_text "$1")
    while IFS= read -r option; do
        grep -q -- "$option" <<<"$text" || fail "$1.1 does not describe $option"
    done < <(grep -o -- '--[a-z][a-z0-9-]*' <<<"$2" | sort -u)
}
check_options orbelo-play "$("$prefix"/bin/orbelo-play --help)"
obx_help=$("$prefix"/bin/orbelo-obx --help)
while IFS= read -r command; do
    man_text orbelo-obx | grep -q "^\.B[IR]* $command\b" || fail "orbelo-obx.1 does not describe $command"
    obx_help+=$'\n'$("$prefix"/bin/orbelo-obx "$command" --help)
done < <(sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' <<<"$obx_help")
check_options orbelo-obx "$obx_help"
if [[ -x $prefix/bin/orbelo32 ]]; then
    check_options orbelo32 "$("$prefix"/bin/orbelo32 --help)"
    # The installed program finds its English translation beside it, and stays Japanese
    # on an English desktop unless asked.
    english=$(QT_QPA_PLATFORM=offscreen "$prefix"/bin/orbelo32 --lang en --help 2>/dev/null)
    grep -q '^Usage: orbelo32' <<<"$english" || fail "orbelo32 --lang en --help is not in English"
    japanese=$(LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen "$prefix"/bin/orbelo32 --help 2>/dev/null)
    grep -q '^使い方: orbelo32' <<<"$japanese" || fail "orbelo32 --help is not in Japanese"
fi

# MIME: the installed type, compiled into the scratch prefix's database, names a play
# list by its extension in any case and by its header under any name; other content
# under another name stays unclaimed.
update-mime-database "$prefix"/share/mime >"$scratch/mime.log" 2>&1 ||
    { cat "$scratch/mime.log" >&2; fail "update-mime-database"; }
files=$scratch/files
mkdir "$files"
"$prefix"/bin/orbelo-obx create "$files/list.obx" "$testdata"/test-c-major-scale.mid
cp "$files/list.obx" "$files/renamed"
cp "$files/list.obx" "$files/LOUD.OBX"
cp "$testdata"/test-c-major-scale.mid "$files/tune.mid"
printf 'ORBELO Binary is only a text here\n' >"$files/lookalike"
# A RIFF MIDI file: the Standard MIDI File in the "data" chunk of a "RMID" form.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
smf=$testdata/test-c-major-scale.mid
smf_size=$(stat -c %s "$smf")
{
    # shellcheck disable=SC2059 # the format is the escaped bytes themselves
    printf "RIFF$(le32 $((smf_size + 12)))RMIDdata$(le32 "$smf_size")"
    cat "$smf"
} >"$files/riff-tune"
cp "$files/riff-tune" "$files/tune.rmi"
check_type() {
    local got
    got=$(XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share \
        gio info -a standard::content-type "$files/$1" | sed -n 's/.*standard::content-type: //p')
    [[ $got == "$2" ]] || fail "$1 is $got, expected $2"
    echo "type of $1: $got"
}
check_type list.obx application/x-orbelo-playlist
check_type renamed application/x-orbelo-playlist
check_type LOUD.OBX application/x-orbelo-playlist
check_type tune.mid audio/midi
check_type riff-tune audio/midi
check_type tune.rmi audio/midi
check_type lookalike text/plain
# The demo list names the installed pieces, and they are there.
demo_dir=$prefix/share/orbelo32/demo
"$prefix"/bin/orbelo-obx dump "$demo_dir/demo.obx" >"$scratch/demo.txt" || fail "demo list dump"
grep -q "$demo_dir/" "$scratch/demo.txt" || fail "the demo list does not name $demo_dir"
ls "$demo_dir"/*.mid >/dev/null 2>&1 || fail "no demo pieces in $demo_dir"
echo "the demo list names the pieces in $demo_dir"

# "Open with": the desktop entry is the handler of play lists and MIDI files (its TryExec
# needs the installed program on the path).
if [[ -x $prefix/bin/orbelo32 ]]; then
    need update-desktop-database desktop-file-utils
    update-desktop-database "$prefix"/share/applications
    for type in application/x-orbelo-playlist audio/midi audio/x-midi audio/x-mpegurl; do
        handlers=$(PATH=$prefix/bin:$PATH XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share \
            gio mime "$type" 2>/dev/null)
        grep -q 'orbelo32.desktop' <<<"$handlers" || fail "orbelo32.desktop does not open $type"
    done
    echo "orbelo32.desktop opens play lists, M3U lists and MIDI files"
else
    echo "SKIPPED: the handler check (no installed orbelo32 for the entry's TryExec)"
fi
echo "install check passed"
