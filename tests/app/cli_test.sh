#!/usr/bin/env bash
# The game's command line end to end: the content check, and a headless start-up that reaches
# the game-play scene and leaves the profile, the consent answer and analytics on disk.
set -u
game="$1"
fixtures="$2"
fail() { echo "FAIL: $*"; exit 1; }

"$game" --validate-content > /dev/null || fail "shipped content does not validate"
out=$("$game" --validate-content --content-root "$fixtures/broken_content")
status=$?
[ "$status" -eq 1 ] || fail "broken content gave exit status $status, not 1"
grep -q "Catalogue/Topics.json: " <<< "$out" || fail "problems do not name their file: $out"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --headless --data-dir "$data" --run-until-scene 1 > "$data/run.out" 2>&1 ||
  fail "headless start-up did not reach scene 1: $(tail -5 "$data/run.out")"
[ -s "$data/userData.json" ] || fail "no userData.json"
grep -q '"requiredUnlockNewMap":[1-9]' "$data/userData.json" || fail "requiredUnlockNewMap not set"
grep -q '"ConsentFlow_ConsentAgree": 1' "$data/prefs.json" || fail "consent answer not stored"
grep -q '"event":"session_start"' "$data/analytics.jsonl" || fail "no analytics lines"
echo "ok"
