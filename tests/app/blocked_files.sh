#!/usr/bin/env bash
# Every file the game reads or writes in its folders, after a first run has
# made them all, replaced by something that is not a regular file of its own:
# a pipe, a link to a pipe, a link to /dev/zero, a folder, a 3 GB sparse file
# (and an unreadable file, when not run as root). Each time the game must
# start, run and quit on its own, exit 0, and say in a warning which file it
# left alone (a log it only appends to simply starts afresh after a huge
# one). A hang is caught by the timeout of each run (far above the second a
# run takes), never by timing.
#
#   tests/app/blocked_files.sh CARROM_BINARY
set -uo pipefail
binary=${1:?carrom binary}
id=com.woodlines.carrom
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=(config/$id/prefs.json state/$id/messaging-token cache/$id/pictures/renderer-version
       cache/$id/icon.png.source state/$id/carrom.log state/$id/push.jsonl)
states=(pipe link-to-pipe link-to-dev-zero folder sparse)
[ "$(id -u)" -ne 0 ] && states+=(unreadable)

plant() {  # STATE PATH
    case $1 in
        pipe) mkfifo "$2" ;;
        link-to-pipe) mkfifo "$2.pipe" && ln -s "$2.pipe" "$2" ;;
        link-to-dev-zero) ln -s /dev/zero "$2" ;;
        folder) mkdir "$2" ;;
        sparse) truncate -s 3G "$2" ;;
        unreadable) echo '{}' >"$2" && chmod 000 "$2" ;;
    esac
}

run() {  # HOME LOG
    XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache" XDG_STATE_HOME="$1/state" \
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        timeout -s KILL 60 "$binary" --scene Dashboard --seconds "$3" >"$2" 2>&1
}

# The files as a first run leaves them.
template="$work/template"
mkdir -p "$template"
if ! run "$template" "$work/template.log" 2; then
    echo "FAIL the first run"
    tail -5 "$work/template.log"
    exit 1
fi
for file in "${files[@]}"; do
    [ -f "$template/$file" ] || { echo "FAIL the first run made no $file"; exit 1; }
done

# One case: the first run's files, one of them replaced. Prints its verdict.
check() {  # FILE STATE
    local file=$1 state=$2
    local home="$work/$state-${file//\//_}"
    cp -a "$template" "$home"
    rm -f "$home/$file"
    plant "$state" "$home/$file"
    local log="$home/run.log"
    run "$home" "$log" 2
    local rc=$? name appended=0
    name=$(basename "$file")
    case $name in carrom.log | push.jsonl) appended=1 ;; esac
    if [ $rc -ne 0 ]; then
        echo "FAIL $file as $state: exit $rc$([ $rc -eq 137 ] && echo ' (hung, killed)')"
        tail -5 "$log"
    elif ! { [ "$state" = sparse ] && [ $appended -eq 1 ]; } && ! grep -q "warn.*$name" "$log"; then
        echo "FAIL $file as $state: no warning names it"
        tail -5 "$log"
    else
        echo "ok   $file as $state"
    fi
}

# The states of one file at once, the files one after the other.
results="$work/results"
for file in "${files[@]}"; do
    for state in "${states[@]}"; do check "$file" "$state" >"$results.${file//\//_}.$state" & done
    wait
done
cat "$results".*
! grep -q '^FAIL' "$results".*
