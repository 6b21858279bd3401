#!/usr/bin/env bash
# A planted file of one layer that includes a header of a layer above it must
# not build with that layer's include roots, and must build with the roots of
# the layer the header belongs to (so the failure is the layering's, not a
# missing header or a broken command). One compile of one small file each.
#   upward_include.sh COMPILER HEADER LOWER_LAYER -I... --above HIGHER_LAYER -I...
set -euo pipefail
compiler=$1 header=$2 lower=$3
shift 3
lower_flags=()
while [ "$1" != --above ]; do
    lower_flags+=("$1")
    shift
done
higher=$2
shift 2
higher_flags=("$@")

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
probe=$dir/Planted.cpp
printf '// Planted in %s: a header of %s.\n#include "%s"\n' "$lower" "$higher" "$header" >"$probe"

if ! "$compiler" -std=c++20 -fsyntax-only "${higher_flags[@]}" "$probe" 2>"$dir/higher.log"; then
    echo "probe: $header does not build even with the roots of $higher:"
    cat "$dir/higher.log"
    exit 1
fi
if "$compiler" -std=c++20 -fsyntax-only "${lower_flags[@]}" "$probe" 2>"$dir/lower.log"; then
    echo "probe: $lower includes $header and builds: $higher's headers are reachable from $lower"
    exit 1
fi
# GCC: "carrom/Tags.h: No such file or directory"; clang: "'carrom/Tags.h' file not found".
if ! grep -qE "$header'?(: No such file or directory| file not found)" "$dir/lower.log"; then
    echo "probe: $lower's build of $header failed for another reason:"
    cat "$dir/lower.log"
    exit 1
fi
echo "probe: $lower cannot include $header ($higher is above it)"
