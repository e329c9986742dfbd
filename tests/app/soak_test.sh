#!/usr/bin/env bash
# Long play: 200 whole levels by taps with one card policy, the simulated ads filling at the
# given rate (default 1), the wall clock skipping most of a day after each (so the run crosses
# months of the daily calendar, with its claims). Every level must keep the profile's invariants
# (the autoplay exits 1 when one breaks), and the memory in use after the last level must be
# within 10 % of what it was after level 20.
set -u -o pipefail
game="$1"
policy="$2"
levels="${3:-200}"
fill="${4:-1}"
fail() { echo "FAIL: $*"; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

"$game" --headless --autoplay "$levels" --policy "$policy" --ads "fill=$fill" --seed 11 --data-dir "$data" \
  --days-per-level 0.7 \
  > "$data/run.out" 2> "$data/run.err" ||
  fail "--autoplay $levels --policy $policy failed: $(grep -E 'broke|stuck' -A8 "$data/run.out" | head -20)"
finished=$(grep -cE '^level [0-9]+: topic ' "$data/run.out")
[ "$finished" -eq "$levels" ] || fail "$finished of $levels levels finished"
memory=$(grep -E '^  memory in use: ' "$data/run.out") || fail "no memory figure: $(tail -5 "$data/run.out")"
change=$(sed -E 's/.*\(([-+][0-9.]+)%\)$/\1/' <<< "$memory")
awk -v c="$change" 'BEGIN { exit !(c <= 10 && c >= -10) }' ||
  fail "memory in use changed by $change% from level 20 to level $levels: $memory"
echo "ok: $policy, $levels levels, ads filling at $fill; $memory"
