#!/usr/bin/env bash
# The broker stopped and started again in the middle of online matches: both
# sides reconnect (persistent sessions, QoS 1) and every match goes on to its
# end with both tables agreeing on every turn: a shot lost would stall the
# match, one played twice would part the tables. The broker is a private
# mosquitto on 127.0.0.1 with a free port, its own configuration and
# persistence folder, started again on the same port and folder.
#   online_broker_restart.sh CARROM
set -uo pipefail
carrom=$1
mosquitto=/usr/sbin/mosquitto
[ -x "$mosquitto" ] || { echo "online_broker_restart: $mosquitto is missing" >&2; exit 2; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/carrom-restart-XXXXXX")
pid=
run=
stop_broker() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    pid=
}
cleanup() {
    stop_broker
    [ -n "$run" ] && kill "$run" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
cat >"$dir/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence true
persistence_location $dir/
log_dest file $dir/mosquitto.log
user $(id -un)
CONF
start_broker() {
    "$mosquitto" -c "$dir/mosquitto.conf" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 200); do  # at most 10 s
        kill -0 "$pid" 2>/dev/null || break
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
        sleep 0.05
    done
    echo "online_broker_restart: the broker did not start on port $port" >&2
    cat "$dir/mosquitto.log" >&2
    exit 2
}

start_broker
"$carrom" --headless --simulate 2 --online --broker "127.0.0.1:$port" --mode Carrom --seed 6 --keep-going \
    >"$dir/out.txt" 2>"$dir/err.txt" &
run=$!
# The first match is under way (one takes five to ten seconds): the broker goes for two seconds.
sleep 2.5
stop_broker
sleep 2
start_broker
wait "$run"
rc=$?
run=
cat "$dir/out.txt"
grep -E 'warn|error' "$dir/err.txt" | tail -20 >&2
[ "$rc" -eq 0 ] || { echo "online_broker_restart: the harness ended with $rc" >&2; exit 1; }
grep -q '"summary":true,"online":true,"matches":2,"requested":2,"mismatches":0,"breaks":0' "$dir/out.txt" ||
    { echo "online_broker_restart: not every match ended with the tables agreeing" >&2; exit 1; }
[ "$(grep -c '"ended":"won"' "$dir/out.txt")" -eq 2 ] ||
    { echo "online_broker_restart: a match did not end" >&2; exit 1; }
