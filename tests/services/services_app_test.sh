#!/usr/bin/env bash
# The platform services in the running game, headless, against the servers of tools/ on
# 127.0.0.1: an edit of the remote-config server's document reaches a game that is playing (its
# settings and GameSettings.json), and 200 levels played with the analytics collector away
# leave their events queued under the cap, each of which arrives once when it is back.
set -u -o pipefail
game="$1"
tools="$2"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# serve NAME COMMAND...: starts a server, sets $url to the address it prints first.
serve() {
  local name=$1
  shift
  "$@" > "$work/$name.out" 2> "$work/$name.err" &
  pids+=($!)
  for _ in $(seq 1 100); do
    url=$(grep -oE 'http://[^ ]+' "$work/$name.out" | head -1)
    [ -n "$url" ] && return 0
    sleep 0.1
  done
  fail "$name did not start: $(cat "$work/$name.err")"
}
# A settings field as GameSettings.json holds it.
setting() { grep -oE "\"$2\":[-0-9a-z]+" "$1/GameSettings.json" 2>/dev/null | cut -d: -f2; }

# [SECTION] A document edit reaches a running game

echo '{"dev_native_ad_reload_countdown": 31}' > "$work/document.json"
serve config "$tools/remote-config-server" --document "$work/document.json" --port 0
mkdir "$work/live"
"$game" --headless --autoplay 1000 --data-dir "$work/live" --seed 3 --remote-config "$url" \
  > "$work/live.out" 2> "$work/live.err" &
game_pid=$!
pids+=("$game_pid")
for _ in $(seq 1 300); do
  [ "$(setting "$work/live" native_ad_reload_countdown)" = 31 ] && break
  sleep 0.1
done
[ "$(setting "$work/live" native_ad_reload_countdown)" = 31 ] ||
  fail "the launch fetch did not reach GameSettings.json: $(tail -5 "$work/live/log.txt")"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before the edit"

# The edit, as an editor saves it; the stream takes it to the game while it plays.
sleep 0.5
echo '{"dev_native_ad_reload_countdown": 47, "dev_inter_ad_countdown": 21}' > "$work/document.new"
mv "$work/document.new" "$work/document.json"
start=$(date +%s%N)
for _ in $(seq 1 300); do
  [ "$(setting "$work/live" native_ad_reload_countdown)" = 47 ] && break
  sleep 0.05
done
took=$((($(date +%s%N) - start) / 1000000))
[ "$(setting "$work/live" native_ad_reload_countdown)" = 47 ] ||
  fail "the edit did not reach the running game: $(grep RemoteConfig "$work/live/log.txt" | tail -5)"
[ "$(setting "$work/live" inter_ad_countdown)" = 21 ] || fail "inter_ad_countdown was not updated"
kill -0 "$game_pid" 2>/dev/null || fail "the game was not running when the edit arrived"
grep -q "Updated keys: dev_inter_ad_countdown, dev_native_ad_reload_countdown" "$work/live/log.txt" ||
  fail "the update's keys were not logged"
echo "the edit reached the running game's settings file in ${took} ms"
kill "$game_pid"
wait "$game_pid" 2>/dev/null

# [SECTION] 200 levels with the collector away, then back

serve probe "$tools/otlp-test-receiver" --out "$work/probe.jsonl" --port 0
port=${url##*:}
port=${port%%/*}
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null
export_url="http://127.0.0.1:$port/v1/logs"
mkdir "$work/away"
"$game" --headless --autoplay 200 --data-dir "$work/away" --seed 5 --analytics-export "$export_url" \
  > "$work/away.out" 2> "$work/away.err" || fail "200 levels with the collector away failed"
queued=0
for batch in "$work/away/analytics_export/"*.otlp.json; do
  name=${batch##*/}
  count=${name#*-}
  queued=$((queued + ${count%%.*}))
done
cap=$(grep -oE '"analyticsQueueMaxEvents": *[0-9]+' "$tools/../content/Resources/ServicesSettings.json" |
  grep -oE '[0-9]+$')
logged=$(grep -c '"event":' "$work/away/analytics.jsonl")
[ "$queued" -gt 0 ] || fail "nothing was queued"
[ "$queued" -le "$cap" ] || fail "$queued events queued, over the cap of $cap"
[ "$queued" = "$logged" ] || fail "$queued events queued but $logged logged"
echo "200 levels with the collector away: $queued events queued (cap $cap)"

serve receiver "$tools/otlp-test-receiver" --out "$work/received.jsonl" --port "$port"
"$game" --headless --autoplay 1 --data-dir "$work/away" --seed 6 --analytics-export "$export_url" \
  > "$work/back.out" 2> "$work/back.err" || fail "the run with the collector back failed"
ls "$work/away/analytics_export/"*.otlp.json > /dev/null 2>&1 &&
  fail "batches are still queued: $(ls "$work/away/analytics_export")"
total=$(grep -c '"event":' "$work/away/analytics.jsonl")
arrived=$(wc -l < "$work/received.jsonl")
distinct=$(grep -oE '"instance": "[0-9a-f]+", "sequence": [0-9]+' "$work/received.jsonl" | sort -u | wc -l)
[ "$arrived" = "$total" ] || fail "$arrived records arrived for $total events"
[ "$distinct" = "$arrived" ] || fail "$((arrived - distinct)) records arrived twice"
grep -q '"duplicate"' "$work/received.jsonl" && fail "the receiver saw a resend"
echo "the collector back: all $arrived events arrived, each once"

# [SECTION] A kill loses at most the batch still collecting (200 events, a second of play)

mkdir "$work/killed"
"$game" --headless --autoplay 1000 --data-dir "$work/killed" --seed 7 \
  --analytics-export "http://127.0.0.1:9/v1/logs" > /dev/null 2>&1 &
victim=$!
for _ in $(seq 1 200); do
  ls "$work/killed/analytics_export/"*.otlp.json > /dev/null 2>&1 && break
  sleep 0.05
done
sleep 1
kill -9 "$victim"
wait "$victim" 2>/dev/null
queued=0
expected=0
for path in "$work/killed/analytics_export/"*.otlp.json; do
  batch=${path##*/}
  from=$((10#${batch%%-*}))
  count=${batch#*-}
  count=${count%%.*}
  [ "$from" = "$expected" ] || fail "after the kill the queue skips from $expected to $from"
  expected=$((from + count))
  queued=$((queued + count))
done
logged=$(grep -c '"event":' "$work/killed/analytics.jsonl")
[ "$queued" -gt 0 ] || fail "nothing was queued before the kill"
[ $((logged - queued)) -le 200 ] ||
  fail "the kill lost $((logged - queued)) events of the export, more than a batch"
: > "$work/received.jsonl"
"$game" --headless --autoplay 1 --data-dir "$work/killed" --seed 8 --analytics-export "$export_url" \
  > /dev/null 2>&1 || fail "the run after the kill failed"
after=$(grep -oE '"instance": "[0-9a-f]+", "sequence": [0-9]+' "$work/received.jsonl" | sort -u | wc -l)
[ "$after" = "$(wc -l < "$work/received.jsonl")" ] || fail "a record arrived twice after the kill"
[ "$after" -ge "$queued" ] || fail "$after records arrived for $queued queued"
echo "killed with $queued events queued ($((logged - queued)) of $logged logged were still collecting); all arrived after"
exit 0
