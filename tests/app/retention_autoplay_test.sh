#!/usr/bin/env bash
# The reward features played headless: 200 levels by the best policy with half a day skipped
# after each claim every daily day the player meets and every online gift, with the profile's
# invariants held; the idle policy claims nothing and still plays on; --clock starts the wall
# clock at a month's last seconds, and a --clock that is no time is refused.
set -u -o pipefail
game="$1"
content="$2"
fail() { echo "FAIL: $*"; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# A claims total of the run's report line "rewards claimed: D daily days, G online gifts, ...".
claimed() { grep -oE "[0-9]+ $2" "$1" | tail -1 | cut -d' ' -f1; }

mkdir "$data/best"
"$game" --headless --autoplay 200 --policy best --days-per-level 0.5 --seed 6 \
  --data-dir "$data/best" > "$data/best.out" 2> "$data/best.err" ||
  fail "the best player's run failed: $(grep -E 'broke|stuck' -A8 "$data/best.out" | head -20)"
report=$(grep -E '^  rewards claimed: ' "$data/best.out") || fail "no claims in the report"
days=$(claimed "$data/best.out" "daily days")
gifts=$(claimed "$data/best.out" "online gifts")
# 199 gaps of half a day are 99.5 days: the calendar's days 1 to 100 at least.
[ "$days" -ge 100 ] || fail "$days daily days claimed in 200 levels of half a day: $report"
chain=$(grep -c '"onlineRewardIndex"' "$content/Catalogue/OnlineReward.json")
[ "$gifts" -eq "$chain" ] || fail "$gifts of $chain online gifts claimed: $report"
grep -q '"onlineRewardSessionIndex":-1' "$data/best/userData.json" ||
  fail "the online chain is not claimed to its end"

mkdir "$data/idle"
"$game" --headless --autoplay 12 --policy idle --days-per-level 1 --seed 6 \
  --data-dir "$data/idle" > "$data/idle.out" 2> "$data/idle.err" ||
  fail "the idle player's run failed: $(tail -8 "$data/idle.out")"
grep -qE '^  rewards claimed: 0 daily days, 0 online gifts, 0 achievement gifts$' "$data/idle.out" ||
  fail "the idle player claimed: $(grep -E 'rewards claimed' "$data/idle.out")"

# A month's last seconds: the next level plays on the 1st.
mkdir "$data/clock"
"$game" --headless --autoplay 3 --policy random --clock 2027-03-31T23:59:50 --days-per-level 1 \
  --seed 2 --data-dir "$data/clock" > "$data/clock.out" 2> "$data/clock.err" ||
  fail "--clock 2027-03-31T23:59:50 failed: $(tail -8 "$data/clock.out")"
grep -q '"loginFirstTimeDate":{"ticks":63942134' "$data/clock/userData.json" ||
  fail "the profile was not made on the clock's day: $(grep -oE '"loginFirstTimeDate":[^}]*}' "$data/clock/userData.json")"
# An offset: the profile is made three days from today.
mkdir "$data/offset"
"$game" --headless --autoplay 1 --policy idle --clock +3d --seed 2 --data-dir "$data/offset" \
  > /dev/null 2> "$data/offset.err" || fail "--clock +3d failed: $(tail -3 "$data/offset.err")"
ticks=$(grep -oE '"loginFirstTimeDate":\{"ticks":[0-9]+' "$data/offset/userData.json" | grep -oE '[0-9]+$')
zone=$(date +%z)
today=$(( ($(date +%s) + ${zone:0:1}(10#${zone:1:2} * 3600 + 10#${zone:3:2} * 60) + 62135596800) / 86400 ))
made=$(( ticks / 864000000000 ))
[ $((made - today)) -ge 3 ] && [ $((made - today)) -le 4 ] ||
  fail "--clock +3d made the profile on day $made, today is day $today"
for bad in 2027-02-30T10:00:00 +3w tomorrow; do
  "$game" --headless --autoplay 1 --clock "$bad" > /dev/null 2> "$data/bad.err"
  [ $? -eq 2 ] || fail "--clock $bad was not refused"
  grep -q -- '--clock' "$data/bad.err" || fail "the refusal of --clock $bad does not name it"
done
echo "ok: $report"
