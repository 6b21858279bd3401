#!/usr/bin/env bash
# Builds the .deb from this build with CPack into a temporary folder and checks
# its control fields (section, dependencies found from the shared libraries)
# and that it holds exactly the files an install lays out, under /usr.
#   deb_contents.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?build dir}
id=${2:?app id}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack failed"; }
shopt -s nullglob
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = carrom ] || fail "package name is '$(field Package)'"
[ "$(field Section)" = games ] || fail "section is '$(field Section)'"
depends=$(field Depends)
# libcurl4, SDL_mixer, SDL_image and librsvg are opened on first use, so they are named by hand.
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 librsvg2-2 libcurl4 libbox2d2 libc6 \
  fonts-dejavu-core; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
expected=$(
  {
    echo "usr/bin/carrom"
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    for size in 16 24 32 48 64 128 256 512; do echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"; done
  } | sort
)
[ "$files" = "$expected" ] || fail "the package holds:
$files
expected:
$expected"
echo "deb contents: ok ($(stat -c %s "$deb") bytes)"
