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

# A save removes the temporary file a killed save of the same list left behind once it is a
# minute old; a younger one may belong to a save running now.
printf 'half a list' >.list.obx.AbC123
touch -d '2 minutes ago' .list.obx.AbC123
printf 'half a list' >.list.obx.NeW456
"$obx" add list.obx e.mid
check "a save removes its list's stale temporary file only" .list.obx.NeW456 "$(ls -A | grep '^\.list\.obx\.')"
rm .list.obx.NeW456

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

# What is no regular file is refused at once with the message for a file that cannot be read
# (a FIFO without a writer would hold a plain open forever: timeout would end it with 124).
mkfifo fifo.obx fifo.m3u
timeout 10 "$obx" dump fifo.obx >/dev/null 2>err.txt
check "dump of a FIFO exits 1" 1 $?
check "dump of a FIFO says why" "orbelo-obx: cannot read fifo.obx: the file cannot be opened or created (-2)" "$(cat err.txt)"
for m3u in fifo.m3u /dev/zero; do
    timeout 10 "$obx" import-m3u "$m3u" never.obx 2>err.txt
    check "import-m3u $m3u exits 1" 1 $?
    check "import-m3u $m3u says why" "orbelo-obx: cannot read $m3u: not a regular file" "$(cat err.txt)"
done

# An M3U list over the caps is refused before it costs anything.
truncate -s 65M huge.m3u
"$obx" import-m3u huge.m3u never.obx 2>err.txt
check "import-m3u of a huge file exits 1" 1 $?
check "import-m3u of a huge file says why" "orbelo-obx: cannot read huge.m3u: larger than 64 MiB, too large for a play list" "$(cat err.txt)"
{ echo '#EXTM3U'; head -c 65537 /dev/zero | tr '\0' x; echo; } >wide.m3u
"$obx" import-m3u wide.m3u never.obx 2>err.txt
check "import-m3u of a long line exits 1" 1 $?
check "import-m3u of a long line says where" "orbelo-obx: wide.m3u:2: line longer than 65536 bytes" "$(cat err.txt)"

# A path the list cannot hold whole is refused, not cut (a cut path can name another file):
# the command fails and writes nothing. 255 bytes still fit.
fits=/$(printf 'f%.0s' {1..250}).mid
long=/$(printf 'l%.0s' {1..251}).mid
"$obx" create fits.obx "$fits" 2>/dev/null
check "a path of 255 bytes is kept whole" "$fits" "$("$obx" dump fits.obx | grep -o '"file":"[^"]*"' | cut -d'"' -f4)"
"$obx" create never.obx a.mid "$long" 2>err.txt
check "create with a long path exits 1" 1 $?
check "create with a long path says why" "orbelo-obx: path longer than 255 bytes, which a play list cannot hold: $long" "$(cat err.txt)"
cp list.obx before.obx
"$obx" add list.obx "$long" 2>/dev/null
check "add with a long path exits 1" 1 $?
check "add with a long path leaves the list" yes "$(cmp -s list.obx before.obx && echo yes)"
check "nothing written by a refused command" no "$([[ -e never.obx ]] && echo yes || echo no)"

# import-m3u takes what a list of another player means and leaves out, by name on stderr, what
# no play list can hold (a NUL byte cut off would name another file); the rest is written, and
# the exit status 2 says that something was left out.
files_of() { "$obx" dump "$1" | grep -o '"file":"[^"]*"' | cut -d'"' -f4 | paste -sd' '; }
import_row() { # name status taken stderr line...
    local name=$1 status=$2 taken=$3 said=$4
    shift 4
    printf '%s\n' "$@" >"$name.m3u"
    "$obx" import-m3u "$name.m3u" "$name.obx" 2>err.txt
    check "import-m3u $name exits $status" "$status" $?
    check "import-m3u $name takes" "$taken" "$(files_of "$name.obx")"
    check "import-m3u $name says" "$said" "$(cat err.txt)"
}
mkdir win && : >'win\lit.mid'
import_row nul 2 /ok.mid "orbelo-obx: nul.m3u:1: left out (a NUL byte in the name): file:///cut.mid%00.evil" \
    'file:///cut.mid%00.evil' /ok.mid
import_row long 2 /ok.mid "orbelo-obx: long.m3u:3: left out (path longer than 255 bytes): $long" \
    '#EXTM3U' /ok.mid "$long"
# Lists made on Windows: backslashes where no file has the name as written, file://localhost/.
import_row windows 0 "$work/win/a.mid $work/win\\\\lit.mid /abs/b c.mid" "" \
    'win\a.mid' 'win\lit.mid' 'file://localhost/abs/b%20c.mid'
# A stream on the web is no file the program can play.
import_row web 2 /ok.mid "orbelo-obx: web.m3u:2: left out (no file of this computer): http://radio.example/s" \
    '#EXTM3U' http://radio.example/s /ok.mid
printf '/a\0b.mid\n/ok.mid\n' >literal.m3u
"$obx" import-m3u literal.m3u literal.obx 2>err.txt
check "import-m3u of a NUL byte as such exits 2" 2 $?
check "import-m3u of a NUL byte as such takes the rest" /ok.mid "$(files_of literal.obx)"
check "import-m3u of a NUL byte as such shows it" "orbelo-obx: literal.m3u:1: left out (a NUL byte in the name): /a␀b.mid" "$(cat err.txt)"
seq -f '/m/%g.mid' 32768 >big.m3u
"$obx" import-m3u big.m3u big.obx 2>err.txt
check "import-m3u of more than 32767 entries exits 2" 2 $?
check "import-m3u of more than 32767 entries takes the first ones" "32767 /m/32767.mid" \
    "$("$obx" dump big.obx | grep -o '"file":"[^"]*"' | sed -n '$=;$p' | cut -d'"' -f4 | paste -sd' ')"
check "import-m3u of more than 32767 entries says so" \
    "orbelo-obx: big.m3u:32768: more than 32767 entries: the first 32767 were taken, the ones from here on left out" \
    "$(cat err.txt)"

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "orbelo-obx: all checks passed"
