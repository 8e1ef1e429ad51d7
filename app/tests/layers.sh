#!/usr/bin/env bash
# The program's layers, bottom up: no source includes a header of a higher layer, and
# windows and dialogs include no header of another window or dialog but their own folder's
# helpers.
#
#   layers.sh APP_FOLDER
set -euo pipefail
cd "$1"
rank() {
    case $1 in
    toolkit | i18n) echo 0 ;;
    controls) echo 1 ;;
    jukebox) echo 2 ;;
    windows | dialogs) echo 3 ;;
    desktop) echo 4 ;;
    startup) echo 5 ;;
    *) echo 9 ;;
    esac
}
bad=0
for dir in toolkit i18n controls jukebox windows dialogs desktop startup; do
    own=$(rank "$dir")
    while IFS=: read -r file _ include; do
        to=$(sed -E 's/^#include "([a-z0-9]+)\/.*/\1/' <<<"$include")
        # Headers of the project's libraries (orbelo/...) lie under every layer.
        [[ "$to" == "$include" || "$to" == orbelo ]] && continue
        if (($(rank "$to") > own)); then
            echo "$file includes $include: $to is above $dir"
            bad=1
        fi
        # A window or dialog reaches another only through the jukebox.
        if [[ ($dir == windows || $dir == dialogs) && ($to == windows || $to == dialogs) && $to != "$dir" ]]; then
            echo "$file includes $include: another window's header"
            bad=1
        fi
    done < <(grep -Hn '^#include "' "$dir"/*.h "$dir"/*.cpp 2>/dev/null || true)
done
if ((bad)); then
    exit 1
fi
echo "app/ layers: no include runs upward"
