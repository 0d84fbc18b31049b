#!/usr/bin/env bash
# The rooms include only what lies below them: the core's floors (shell,
# apps, wm, tasks, screen, res) over the ground (platform); the host kit over
# the core; each host over the kit, the core and the ground, and never over
# another host. Names every include that points up or sideways, and any
# circle of includes between units (a unit: a header and its source).
# Usage: layout.sh SOURCE_DIR
set -euo pipefail
cd "$1"

core="shell apps wm tasks screen res"
# Each folder and the folders its files may include besides its own.
allowed() {
  case "$1" in
    platform) echo "" ;;
    res) echo "platform" ;;
    screen) echo "res platform" ;;
    tasks) echo "screen res platform" ;;
    wm) echo "tasks screen res platform" ;;
    apps) echo "wm tasks screen res platform" ;;
    shell) echo "apps wm tasks screen res platform" ;;
    hosts/kit) echo "$core platform" ;;
    hosts/*) echo "hosts/kit $core platform" ;;
  esac
}

folder_of() {  # the room an include path names
  case "$1" in
    hosts/*) echo "${1%/*}" | cut -d/ -f1-2 ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

bad=0
for room in platform res screen tasks wm apps shell hosts/*/; do
  room=${room%/}
  [ -d "$room" ] || continue
  ok=" $room $(allowed "$room") "
  while IFS=: read -r file include; do
    target=$(folder_of "$include")
    [ -n "$target" ] || continue
    case "$ok" in
      *" $target "*) ;;
      *) echo "layout: $file includes $include ($room may not include $target)" >&2
         bad=1 ;;
    esac
  done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' "$room" |
           sed 's/:#include "\(.*\)"$/:\1/')
done
# Units in a circle: tsort names them. Each unit also points at itself, so
# one that includes nothing is still listed.
loops=$(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*\.h"' \
          platform res screen tasks wm apps shell hosts |
        sed 's/\.\(h\|cpp\):#include "\(.*\)\.h"$/ \2/' |
        awk '$1 != $2 { print } { print $1, $1 }' | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
  echo "layout: units include each other in a circle:" >&2
  echo "$loops" >&2
  bad=1
fi
if [ "$bad" -ne 0 ]; then exit 1; fi
echo "layout: every include points down, and none in a circle"
