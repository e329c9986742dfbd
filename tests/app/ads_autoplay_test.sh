#!/usr/bin/env bash
# Autoplay with the simulated ad SDKs filling every load and none: the best player takes the x2
# rubies offers (the run checks after each level that a doubled payment came twice over), its
# wallet is what its printed payments and reward claims add up to less the like bonus levels and
# the wardrobe's draws it bought, and the run tells what the ads showed; with nothing filling, the refused offers meet the
# no-video popup and nothing is lost.
set -u -o pipefail
game="$1"
fail() { echo "FAIL: $*"; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

field() { grep -oE "\"$2\":[-0-9.]+" "$1/userData.json" | head -1 | cut -d: -f2; }

for fill in 1 0; do
  mkdir "$data/$fill"
  "$game" --headless --autoplay 8 --policy best --ads "fill=$fill" --seed 8 \
    --data-dir "$data/$fill" > "$data/$fill.out" 2> "$data/$fill.err" ||
    fail "fill=$fill: the run failed: $(tail -5 "$data/$fill.out")"
  paid=$(grep -oE 'rubies paid [0-9]+|rewards claimed [0-9]+' "$data/$fill.out" | awk '{s += $3} END {print s}')
  bonus=$(field "$data/$fill" bonusLikeCost)
  # The like bonus levels and the wardrobe's draws (500 for the first, 1000 for the second, ...).
  draws=$(($(field "$data/$fill" randomBuyCount) - 1))
  spent=$(awk -v b="$bonus" -v d="$draws" \
    'BEGIN { for (l = 1; l < b; ++l) s += 42 + 10 * l; for (k = 1; k <= d; ++k) s += 500 * k; print s + 0 }')
  wallet=$(printf '%.0f' "$(field "$data/$fill" currentRuby)")
  [ $((paid - spent)) = "$wallet" ] || fail "fill=$fill: paid $paid, spent $spent, wallet $wallet"
  shown=$(grep -E '^  ads shown: interstitial [0-9]+, rewarded [0-9]+ \([0-9]+ paid, [0-9]+ refused\), app-open [0-9]+$' "$data/$fill.out") ||
    fail "fill=$fill: no line of the ads shown: $(tail -4 "$data/$fill.out")"
  grep -qE '^  ad impressions: banner [0-9]+, MREC [0-9]+, native [0-9]+; revenue reported [0-9.]+$' "$data/$fill.out" ||
    fail "fill=$fill: no line of the impressions"
  rewards=$(sed -E 's/.*\(([0-9]+) paid, ([0-9]+) refused.*/\1/' <<< "$shown")
  refused=$(sed -E 's/.*\(([0-9]+) paid, ([0-9]+) refused.*/\2/' <<< "$shown")
  if [ "$fill" = 1 ]; then
    [ "$rewards" -gt 0 ] || fail "fill=1: no rewarded ad paid: $shown"
  else
    [ "$rewards" = 0 ] || fail "fill=0: $rewards rewarded ads paid without an ad"
    # Each refusal put the no-video popup up; a popup left up would have stuck the run.
    [ "$refused" -gt 0 ] || fail "fill=0: no offer was refused: $shown"
  fi
done
echo "ok: fill=1 and fill=0 runs keep the wallet to their payments"
