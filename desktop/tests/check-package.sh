#!/usr/bin/env bash
# check-package.sh BUILD_DIR SOURCE_DIR VERSION
# Builds the Debian package from the build into a scratch folder (as scripts/package does
# into the build folder), lists it, checks its control fields, unpacks it into a scratch
# root and runs the unpacked tools there. Skipped (77) without dpkg-deb/dpkg-shlibdeps.
set -euo pipefail
build=$1
source=$2
version=$3
testdata=$source/testdata/midi/jazz-soft

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (dpkg-dev)"
        exit 77
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbelo-desk-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/orbelo32_${version}_${arch}.deb
[[ -f $deb ]] || { ls "$scratch/out" >&2; fail "no orbelo32_${version}_${arch}.deb"; }
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# The files, as dpkg-deb lists them.
dpkg-deb -c "$deb" >"$scratch/contents.txt"
for f in usr/bin/orbelo-play usr/bin/orbelo-obx usr/share/applications/orbelo32.desktop \
    usr/share/metainfo/org.orbelo.orbelo32.metainfo.xml usr/share/mime/packages/orbelo32.xml \
    usr/share/icons/hicolor/16x16/apps/orbelo32.png usr/share/icons/hicolor/scalable/apps/orbelo32.svg \
    usr/share/man/man1/orbelo32.1.gz usr/share/doc/orbelo32/copyright \
    usr/share/orbelo32/help/index.html \
    usr/lib/orbelo32/liborbelo-component.so usr/lib/orbelo32/plugins/tunestak.so \
    usr/lib/orbelo32/plugins/rowlux.so \
    qt6/plugins/designer/orbelo-designer-controls.so; do
    grep -q "$f\$" "$scratch/contents.txt" || fail "the package has no $f"
done
echo "$(wc -l <"$scratch/contents.txt") entries listed by dpkg-deb -c"

# Control fields: the libraries come from dpkg-shlibdeps, the SoundFont and the font are
# named; the copyright file lists the test data's licence.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in timgm6mb-soundfont fonts-noto-cjk libqt6widgets6 libfluidsynth libc6; do
    [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep"
done
[[ $(dpkg-deb -f "$deb" Section) == sound ]] || fail "Section is not sound"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"

# Unpacked into a scratch root, the tools run and find their plugins there.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
grep -q '^License: Expat' "$root/usr/share/doc/orbelo32/copyright" || fail "copyright: test data licence"
# The demo list names its pieces where the package puts them.
"$root"/usr/bin/orbelo-obx dump "$root"/usr/share/orbelo32/demo/demo.obx >"$scratch/demo.txt" ||
    fail "the packaged demo list"
grep -q '"file":"/usr/share/orbelo32/demo/' "$scratch/demo.txt" ||
    fail "the packaged demo list does not name /usr/share/orbelo32/demo"
"$root"/usr/bin/orbelo-play "$testdata"/test-c-major-scale.mid --info | grep -q '"format": 0' ||
    fail "the unpacked orbelo-play"
"$root"/usr/bin/orbelo-controls --create >"$scratch/controls.txt" 2>&1 ||
    { cat "$scratch/controls.txt" >&2; fail "the unpacked orbelo-controls"; }
grep -q "$root/usr/lib/orbelo32/plugins/tunestak.so" "$scratch/controls.txt" ||
    fail "the unpacked plugins were not found"
# A program from elsewhere that loads the packaged library (as the form designer loads
# it through the designer plugin) finds the plugins beside that library.
mkdir -p "$scratch/elsewhere"
cp "$root"/usr/bin/orbelo-controls "$scratch/elsewhere/"
LD_LIBRARY_PATH=$root/usr/lib/orbelo32 "$scratch"/elsewhere/orbelo-controls --create \
    >"$scratch/elsewhere.txt" 2>&1 || { cat "$scratch/elsewhere.txt" >&2; fail "controls from elsewhere"; }
grep -q "$root/usr/lib/orbelo32/plugins/rowlux.so" "$scratch/elsewhere.txt" ||
    fail "a program from elsewhere did not find the plugins beside the library"
# Every packaged shared object and program resolves its libraries by its run path.
while IFS= read -r -d '' f; do
    missing=$(ldd "$f" 2>&1 | grep 'not found' || true)
    [[ -z $missing ]] || fail "${f#"$root"/}: $missing"
done < <(find "$root" -type f \( -name '*.so*' -o -path '*/bin/*' \) -print0)
if [[ -x $root/usr/bin/orbelo32 ]]; then
    "$root"/usr/bin/orbelo32 --version | grep -q 'Orbelo32' || fail "the unpacked orbelo32 --version"
    echo "orbelo32 --version: $("$root"/usr/bin/orbelo32 --version | head -1)"
elif [[ -e $build/app/orbelo32 ]]; then
    fail "build/app/orbelo32 exists but is not in the package"
else
    echo "SKIPPED: orbelo32 --version (the program is not built yet: no $build/app/orbelo32)"
fi
echo "package check passed"
