#!/usr/bin/env bash
# Installs the build into a temporary staging folder (DESTDIR), once for each
# prefix, and checks that every file lands where a desktop looks for it: the
# binary on the prefix's bin, the menu entry, the software-centre entry and the
# icon in the hicolor theme, and that the three name one another correctly.
#   install_layout.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?build dir}
id=${2:?app id}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for prefix in /usr /opt/woodlines; do
  dest="$stage${prefix//\//_}"
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
  root="$dest$prefix"
  expected=(
    "bin/carrom"
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
  )
  for size in 16 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
  for f in "${expected[@]}"; do
    [ -s "$root/$f" ] || fail "$prefix: $f is missing"
  done
  # Nothing lands outside the prefix.
  outside=$(cd "$dest" && find . -type f ! -path ".$prefix/*")
  [ -z "$outside" ] || fail "$prefix: files outside the prefix: $outside"
  [ -x "$root/bin/carrom" ] || fail "$prefix: the binary is not executable"
  # Each PNG really is a square picture of its size.
  for size in 16 48 512; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
    dims=$(file -b "$png")
    [[ $dims == *"PNG image data, $size x $size"* ]] || fail "$prefix: $png is '$dims'"
  done
  # The menu entry starts the installed binary by name and shows the installed icon.
  desktop="$root/share/applications/$id.desktop"
  desktop-file-validate "$desktop" || fail "$prefix: the installed menu entry does not validate"
  grep -qx "Exec=carrom" "$desktop" || fail "$prefix: Exec is not the installed binary"
  grep -qx "Icon=$id" "$desktop" || fail "$prefix: Icon does not name the installed icon"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
    fail "$prefix: the metainfo does not launch the menu entry"
  grep -q "<id>$id</id>" "$root/share/metainfo/$id.metainfo.xml" || fail "$prefix: the metainfo id is not $id"
  # The installed binary runs from anywhere: its pictures are inside it.
  version=$(cd / && "$root/bin/carrom" --version) || fail "$prefix: the installed binary does not start"
  [[ $version == Carrom\ * ]] || fail "$prefix: --version printed '$version'"
done
echo "install layout: ok"
