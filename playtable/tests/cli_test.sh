#!/usr/bin/env bash
# orbelo-obx end to end: create, dump, add, M3U both ways, and its errors.
set -u
obx=${1:?path to orbelo-obx}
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

"$obx" create list.obx a.mid "b c.mid" >/dev/null
check "create" 0 $?
check "dump" '{"result":0,"state":{"mode":1,"position":0,"pri":0,"grp":0,"reserved":"00000000000000000000000000000000"},"candidates":[0,1],"playOrder":[0,1],"entries":[{"flag":0,"pri":0,"grp":0,"file":"'"$work"'/a.mid","title":""},{"flag":0,"pri":0,"grp":0,"file":"'"$work"'/b c.mid","title":""}]}' "$("$obx" dump list.obx)"

"$obx" create list.obx x.mid 2>/dev/null
check "create keeps an existing list" 1 $?
check "list unchanged" 2 "$("$obx" dump list.obx | grep -o '"file"' | wc -l)"

"$obx" add list.obx d.mid
check "add" '[0,1,2]' "$("$obx" dump list.obx | grep -o '"playOrder":\[[0-9,]*\]' | cut -d: -f2)"

printf '\xef\xbb\xbf#EXTM3U\r\n#EXTINF:61,曲 "one"\r\nsub/x.mid\r\n\r\n/abs/y.mid\n' >in.m3u
"$obx" import-m3u in.m3u imported.obx
check "import" 0 $?
check "round trip" "$(printf '#EXTM3U\n#EXTINF:-1,曲 "one"\n%s/sub/x.mid\n/abs/y.mid' "$work")" \
    "$("$obx" export-m3u imported.obx)"
"$obx" export-m3u imported.obx out.m3u
check "export to a file" "$("$obx" export-m3u imported.obx)" "$(cat out.m3u)"
check "title escaped in JSON" 1 "$("$obx" dump imported.obx | grep -c '"title":"曲 \\"one\\""')"

mkdir sub && printf 'old list\n' >sub/real.m3u && chmod 600 sub/real.m3u && ln -s sub/real.m3u link.m3u
"$obx" export-m3u imported.obx link.m3u
check "export through a link keeps the link" yes "$([[ -L link.m3u ]] && echo yes)"
check "export through a link writes the file it names" "$("$obx" export-m3u imported.obx)" "$(cat sub/real.m3u)"
check "export keeps the mode of the file it replaces" 600 "$(stat -c %a sub/real.m3u)"
check "export leaves no temporary file" real.m3u "$(ls -A sub)"

head -c 30 list.obx >cut.obx
out=$("$obx" dump cut.obx 2>err.txt)
check "damaged file exits 1" 1 $?
check "damaged file result" '{"result":-31' "${out:0:13}"
check "damaged file reason" 1 "$(grep -c 'information block' err.txt)"
"$obx" dump missing.obx >/dev/null 2>&1
check "missing file" 1 $?
"$obx" frobnicate 2>/dev/null
check "unknown command" 1 $?
"$obx" dump --bogus list.obx 2>/dev/null
check "unknown option" 1 $?
"$obx" import-m3u --help | grep -q '^usage: orbelo-obx import-m3u'
check "help" 0 $?

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "orbelo-obx: all checks passed"
