#!/usr/bin/env bash
# Whole levels played headless by taps: ten levels print a line each and leave a profile that
# agrees with them, and the same seed plays the same game twice over.
set -u -o pipefail
game="$1"
fail() { echo "FAIL: $*"; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# A profile field's value, as the save file holds it.
field() { grep -oE "\"$2\":[-0-9.]+" "$1/userData.json" | head -1 | cut -d: -f2; }

mkdir "$data/ten"
"$game" --headless --autoplay 10 --data-dir "$data/ten" --seed 1 > "$data/ten.out" 2> "$data/ten.err" ||
  fail "--autoplay 10 failed: $(tail -5 "$data/ten.out")"
lines=$(grep -cE '^level [0-9]+: topic .+, place [1-4], score [0-9]+, likes [0-9]+, rubies paid [0-9]+, wallet [0-9]+$' "$data/ten.out")
[ "$lines" -eq 10 ] || fail "$lines level lines, not 10: $(cat "$data/ten.out")"
grep -q "^balance over 10 levels:" "$data/ten.out" || fail "no balance report"

# The profile agrees: what was paid and what the reward features gave, less the like bonus
# levels the best player bought (42 + 10 per level) and its wardrobe draws (500 for the first,
# 1000 for the second, ...), is in the wallet, and the play count is one more a level.
paid=$(grep -oE 'rubies paid [0-9]+|rewards claimed [0-9]+' "$data/ten.out" | awk '{s += $3} END {print s}')
bonus=$(field "$data/ten" bonusLikeCost)
draws=$(($(field "$data/ten" randomBuyCount) - 1))
spent=$(awk -v b="$bonus" -v d="$draws" \
  'BEGIN { for (l = 1; l < b; ++l) s += 42 + 10 * l; for (k = 1; k <= d; ++k) s += 500 * k; print s + 0 }')
[ "$bonus" -gt 1 ] || fail "the best player bought no like bonus in ten levels"
last=$(grep -E '^level 10:' "$data/ten.out" | grep -oE 'wallet [0-9]+$' | cut -d' ' -f2)
[ $((paid - spent)) = "$last" ] || fail "paid $paid and spent $spent, the last line's wallet is $last"
wallet=$(field "$data/ten" currentRuby)
[ "$(printf '%.0f' "$wallet")" = "$last" ] || fail "the profile's wallet is $wallet, the run says $last"
[ "$(field "$data/ten" playTime)" = 11 ] || fail "playTime is $(field "$data/ten" playTime), not 11"
wins=$(grep -cE 'place [12],' "$data/ten.out")
[ "$(field "$data/ten" playWinTime)" = "$wins" ] ||
  fail "playWinTime is $(field "$data/ten" playWinTime), the run won $wins"

# The best player goes to the wardrobe once its wallet exceeds the draw's price, draws, and wears
# the model it drew from the next level on; the run reports every draw, and the profile agrees.
mkdir "$data/best"
"$game" --headless --autoplay 60 --policy best --seed 2 --data-dir "$data/best" \
  > "$data/best.out" 2> "$data/best.err" || fail "--autoplay 60 --policy best failed: $(tail -5 "$data/best.out")"
bought=$(grep -oE 'draws bought: [0-9]+' "$data/best.out" | grep -oE '[0-9]+$')
[ "${bought:-0}" -ge 1 ] || fail "the best player bought no draw in 60 levels: $(tail -3 "$data/best.out")"
[ "$(field "$data/best" randomBuyCount)" = $((bought + 1)) ] ||
  fail "randomBuyCount is $(field "$data/best" randomBuyCount) after $bought draws"
worn=$(grep -oE 'model [0-9]+ worn since' "$data/best.out" | tail -1 | grep -oE '[0-9]+')
[ "$(field "$data/best" currentModel)" = "$worn" ] ||
  fail "the profile wears model $(field "$data/best" currentModel), the last draw gave $worn"

# The best player visits the queen road every few levels, from the home screen and from the topic
# card, and climbs it; the invariants after every level hold the road's fields too.
mkdir "$data/queen"
"$game" --headless --autoplay 40 --policy best --seed 4 --data-dir "$data/queen" > "$data/queen.out" \
  2> /dev/null || fail "--autoplay 40 --seed 4 failed: $(grep -E 'broke|stuck' -A3 "$data/queen.out")"
visits=$(grep -oE '^  queen road: [0-9]+ visits' "$data/queen.out" | grep -oE '[0-9]+')
[ "${visits:-0}" -ge 5 ] || fail "the queen road was visited ${visits:-0} times in 40 levels"
rank=$(field "$data/queen" currentRank)
[ "$rank" -gt 0 ] || fail "currentRank is $rank after 40 levels"

# Same seed, same taps: the same lines and the same profile, dates apart.
for run in a b; do
  mkdir "$data/$run"
  "$game" --headless --autoplay 4 --policy random --data-dir "$data/$run" --seed 7 \
    2> /dev/null | grep -v "memory in use" > "$data/$run.out" ||
    fail "--autoplay 4 --seed 7 failed in run $run"
  sed -E -e 's/"[0-9]{4}-[0-9]{2}-[0-9]{2}[^"]*"/"<date>"/g' -e 's/"ticks":[0-9]+/"ticks":0/g' "$data/$run/userData.json" > "$data/$run.profile"
done
diff "$data/a.out" "$data/b.out" > /dev/null || fail "two runs with seed 7 printed different lines: $(diff "$data/a.out" "$data/b.out")"
cmp -s "$data/a.profile" "$data/b.profile" || fail "two runs with seed 7 left different profiles"
echo "ok: 10 levels, $paid rubies paid; the road visited $visits times to rank $rank; seed 7 played the same twice"
