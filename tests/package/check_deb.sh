#!/usr/bin/env bash
# Checks the Debian package built in BUILD (cmake --build BUILD --target
# package) without installing it: unpacked into a temporary root, its
# control fields and file list (the same as `cmake --install` gives), stripped programs, compressed and clean man
# pages, the desktop entry, the metainfo and the icons, lintian; the
# unpacked programs run, the man page's example replay gives the same
# picture as the build's own veltrin-replay, and the unpacked veltrin
# shows the same desktop under Xvfb as a replay of the same input.
# Usage: check_deb.sh BUILD [OUTDIR]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD [OUTDIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
out=${2:-$build/test-output/package}
. "$(cd "$(dirname "$0")" && pwd)/../support/x11_session.sh"
in_xvfb 1280x1024x24 "$0" "$build" "$out"
rm -rf "$out"
mkdir -p "$out"
root="$out/root"

version=$(sed -n 's/^#define VELTRIN_VERSION "\(.*\)"$/\1/p' \
  "$build/generated/veltrin_version.h")
deb="$build/veltrin_${version}_amd64.deb"
if [ -z "$version" ] || [ ! -f "$deb" ]; then
  echo "FAIL: no package for version '$version' in $build" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$root"

# Control fields: the version is the project's, Depends come from the
# libraries the programs link.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = veltrin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = x11 ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
for library in libc6 libsdl2-2.0-0 libpng16-16 libgif7 libstdc++6; do
  field Depends | grep -q "\b$library (>= " || fail "Depends lacks $library: $(field Depends)"
done

# The file list, exactly.
id=org.veltrin.Veltrin
expected=(usr/bin/veltrin usr/bin/veltrin-replay
  usr/share/applications/$id.desktop
  usr/share/metainfo/$id.metainfo.xml
  usr/share/doc/veltrin/changelog.gz usr/share/doc/veltrin/copyright
  usr/share/man/man1/veltrin.1.gz usr/share/man/man1/veltrin-replay.1.gz
  usr/share/icons/hicolor/scalable/apps/$id.svg)
for size in 16 22 24 32 48 64 128 256; do
  expected+=(usr/share/icons/hicolor/${size}x${size}/apps/$id.png)
done
printf '%s\n' "${expected[@]}" | sort >"$out/files.expected"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$out/files.actual"
diff -u "$out/files.expected" "$out/files.actual" >"$out/files.diff" ||
  fail "file list differs: $(cat "$out/files.diff")"

# `cmake --install --prefix` installs the same files.
cmake --install "$build" --prefix "$out/prefix" >"$out/install.txt" 2>&1 ||
  fail "cmake --install: $(tail -n 5 "$out/install.txt")"
(cd "$out/prefix" && find . -type f -o -type l | sed 's|^\./|usr/|' | sort) >"$out/files.installed"
diff -u "$out/files.expected" "$out/files.installed" >"$out/install.diff" ||
  fail "cmake --install files differ: $(cat "$out/install.diff")"

for program in veltrin veltrin-replay; do
  description=$(file -b "$root/usr/bin/$program")
  [[ $description == *ELF*", stripped"* ]] || fail "$program: $description"
done

# Man pages: compressed, and groff has nothing to say about them.
for page in veltrin veltrin-replay; do
  gz="$root/usr/share/man/man1/$page.1.gz"
  gzip -t "$gz" || fail "$page.1.gz is not gzip"
  warnings=$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -ww -z 2>&1) || fail "$page.1: groff failed"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$gz" | grep -q "^\.TH .*\"veltrin $version\"" || fail "$page.1: not for version $version"
done
# Desktop entry, metainfo, icons.
desktop-file-validate "$root/usr/share/applications/$id.desktop" >"$out/desktop.txt" 2>&1 ||
  fail "desktop-file-validate: $(cat "$out/desktop.txt")"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
grep -qx "Exec=veltrin" "$root/usr/share/applications/$id.desktop" || fail "desktop entry runs another program"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$out/metainfo.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$out/metainfo.txt")"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "metainfo has no release $version"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  got=$(identify -format '%wx%h %[channels]' "$icon" 2>&1)
  [ "$got" = "${size}x${size} srgba" ] || fail "$size px icon is $got"
done

if ! lintian --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1; then
  fail "lintian: $(grep -E '^[EW]:' "$out/lintian.txt" || cat "$out/lintian.txt")"
fi

# The unpacked programs.
[ "$("$root/usr/bin/veltrin" --version)" = "veltrin $version" ] || fail "veltrin --version"
[ "$("$root/usr/bin/veltrin-replay" --version)" = "veltrin-replay $version" ] ||
  fail "veltrin-replay --version"
# The man page's example, run by the unpacked and by the built replay tool.
zcat "$root/usr/share/man/man1/veltrin-replay.1.gz" |
  sed -n '/^\.SH EXAMPLES/,/^\.SH/{/^\.nf/,/^\.fi/p}' | sed '/^\.[nf][fi]$/d' >"$out/sum.txt"
grep -q '^shot sum$' "$out/sum.txt" || fail "no example script in veltrin-replay.1"
"$root/usr/bin/veltrin-replay" "$out/sum.txt" "$out/installed" >/dev/null 2>&1 ||
  fail "unpacked veltrin-replay: status $?"
"$build/veltrin-replay" "$out/sum.txt" "$out/built" >/dev/null 2>&1 || fail "built veltrin-replay"
cmp -s "$out/installed/sum.png" "$out/built/sum.png" || fail "the example's shots differ"
cmp -s "$out/installed/console.txt" "$out/built/console.txt" || fail "the example's consoles differ"

# The unpacked veltrin in a window: the pointer rested on the desktop, the
# window's picture equals the replay's screen except under the pointer.
x11_window_in "$out"
"$root/usr/bin/veltrin" --scale 1 >"$out/window.stdout" 2>"$out/window.stderr" &
pid=$!
wid=$(find_window 20) || true
if [ -z "$wid" ]; then
  fail "the unpacked veltrin opened no window"
  kill -KILL "$pid" 2>/dev/null || true
else
  xdotool windowfocus --sync "$wid"
  # Docks match the window to the menu entry by the window's class.
  class=$(xprop -id "$wid" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
  grep -qx "StartupWMClass=${class:-none}" "$root/usr/share/applications/$id.desktop" ||
    fail "the desktop entry's StartupWMClass is not the window's class ($class)"
  sleep 0.3
  xdotool mousemove --window "$wid" 400 200   # y-up point (400, 280)
  printf 'pointer 400 280\nrun 100\nshot desktop\n' >"$out/desktop.replay"
  "$build/veltrin-replay" "$out/desktop.replay" "$out/replay" >/dev/null
  mask=(-fill magenta -draw 'rectangle 400,200 411,218')
  convert "$out/replay/desktop.png" "${mask[@]}" "PNG24:$out/replay-masked.png"
  differing=unknown
  for attempt in $(seq 1 40); do
    sleep 0.25
    import -window "$wid" "$out/window.png"
    convert "$out/window.png" "${mask[@]}" "PNG24:$out/window-masked.png"
    differing=$(pixels_differ "$out/window-masked.png" "$out/replay-masked.png" \
      "$out/window-diff.png")
    [ "$differing" = "0" ] && break
  done
  [ "$differing" = "0" ] ||
    fail "window: $differing pixels differ from the replay (see $out/window-diff.png)"
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "window: exit status $status after SIGTERM"
  printf 'Veltrin starting...\nVeltrin was aborted, whoopsie!\n\n' >"$out/window.expected"
  cmp -s "$out/window.expected" "$out/window.stdout" ||
    fail "window: console was $(od -c "$out/window.stdout" | head -n 5)"
fi

checks_done "$out" "all package checks passed"
