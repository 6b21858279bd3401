#!/usr/bin/env bash
# Online matches with a guest whose table keeps falling behind: the guest process is
# stopped for 0.3 s at a time, again and again, so the host's runs of
# pocketing shots come while the guest is still turns behind them (as over a slow
# link). Every match must still end, won or at its first checksum mismatch (the
# tables' doing, not the link's): never with both sides waiting for each other.
#   online_lagging_guest.sh CARROM
set -uo pipefail
carrom=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/lagging-guest-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT

# FreeStyle keeps the turn on any piece pocketed: the longest runs.
bash "$here/scripts/with-broker" bash -c '
    carrom=$1 dir=$2
    side() {
        exec "$carrom" --headless --simulate 3 --online --online-side "$1" --keep-going --mode FreeStyle \
            --seed 7 --broker "$BROKER" --log-level warn >"$dir/$1.jsonl" 2>"$dir/$1.log"
    }
    side host &
    host=$!
    side guest &
    guest=$!
    for _ in $(seq 850); do  # at most about 5 minutes; the harness bounds each match itself
        kill -STOP "$guest" 2>/dev/null || break
        sleep 0.3
        kill -CONT "$guest" 2>/dev/null
        sleep 0.05
    done
    kill -CONT "$guest" 2>/dev/null
    wait "$host"
    wait "$guest"
    exit 0
' lagging "$carrom" "$dir"

fail=0
for side in host guest; do
    lines=$(grep -c '"match":' "$dir/$side.jsonl")
    if [ "$lines" -ne 3 ]; then
        echo "the $side played $lines matches of 3"
        fail=1
    fi
    if grep '"match":' "$dir/$side.jsonl" | grep -v '"ended":"won"' | grep -v '"ended":"at the first mismatch"' |
        grep .; then
        echo "the $side has a match that did not end (above)"
        fail=1
    fi
done
cat "$dir/host.log" "$dir/guest.log" >&2
[ "$fail" -eq 0 ] && echo "every match ended with the guest lagging"
exit "$fail"
