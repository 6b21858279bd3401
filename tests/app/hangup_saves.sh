#!/usr/bin/env bash
# A window run sent SIGHUP (its terminal closed) ends as on SIGTERM: exit 0
# and the preferences saved. The game is given time to open first; the wait
# for its end is bounded only so that a hang fails rather than stalls.
#   tests/app/hangup_saves.sh CARROM_BINARY
set -uo pipefail
binary=${1:?carrom binary}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$binary" --scene Dashboard >"$home/log" 2>&1 &
game=$!
# Running once its log says the dashboard's first frame went by (or after 30 s).
for _ in $(seq 300); do grep -q "Set user properties" "$home/log" && break; sleep 0.1; done
sleep 0.5
kill -HUP "$game"
for _ in $(seq 600); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game" 2>/dev/null; then
    echo "FAIL: still running a minute after SIGHUP"
    kill -KILL "$game"
    exit 1
fi
wait "$game"
rc=$?
prefs="$home/config/com.woodlines.carrom/prefs.json"
if [ $rc -ne 0 ]; then echo "FAIL: exit $rc after SIGHUP"; tail -5 "$home/log"; exit 1; fi
if [ ! -s "$prefs" ]; then echo "FAIL: no preferences saved"; tail -5 "$home/log"; exit 1; fi
echo "ok: exit 0 and $(wc -c <"$prefs") bytes of preferences"
