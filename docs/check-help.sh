#!/usr/bin/env bash
# Checks the help pages: each is UTF-8 and says so, and every link to a page or an anchor
# of a page leads somewhere.
set -euo pipefail
dir=${1:?usage: check-help.sh HELP_FOLDER}
fail=0
[[ -f "$dir/index.html" ]] || { echo "no index.html in $dir"; exit 1; }
for page in "$dir"/*.html; do
    name=$(basename "$page")
    if ! iconv -f UTF-8 -t UTF-8 "$page" >/dev/null 2>&1; then
        echo "$name: not valid UTF-8"
        fail=1
    fi
    grep -q '<meta charset="utf-8">' "$page" || { echo "$name: no charset"; fail=1; }
    while read -r href; do
        target=${href%%#*}
        anchor=${href#*#}
        [[ "$href" == *"#"* ]] || anchor=""
        [[ -n "$target" ]] || target=$name
        if [[ ! -f "$dir/$target" ]]; then
            echo "$name: link to missing $target"
            fail=1
        elif [[ -n "$anchor" ]] && ! grep -q "name=\"$anchor\"" "$dir/$target"; then
            echo "$name: link to missing anchor $target#$anchor"
            fail=1
        fi
    done < <(grep -o 'href="[^"]*"' "$page" | sed -e 's/^href="//' -e 's/"$//' | grep -v '^[a-z]*:')
done
exit "$fail"
