#!/usr/bin/env bash
# The game's command line end to end: the content check, a headless start-up that reaches the
# game-play scene and leaves the profile, the consent answer and analytics on disk, and
# --content-root honoured by a mode that plays.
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

# A copy of the content whose first topic is renamed and whose start-up layout is not JSON:
# catalogues, settings and layouts all come from it, and the game names the broken file and
# plays on. A folder that is not there is refused.
content="$data/content"
cp -R "$fixtures/../../content" "$content"
sed -i 's/"Summer Beach"/"Copied Beach"/' "$content/Catalogue/Topics.json" \
  "$content/Catalogue/Achievements.json"
echo "not a layout" > "$content/Layouts/Startup.json"
played="$data/played"
mkdir "$played"
"$game" --headless --data-dir "$played" --content-root "$content" --run-until-scene 1 \
  > "$played/run.out" 2>&1 ||
  fail "--content-root start-up did not reach scene 1: $(tail -5 "$played/run.out")"
grep -q "topic Copied Beach" "$played/log.txt" || fail "catalogues not read from --content-root"
grep -q "GameSettings from \"$content/Resources/" "$played/log.txt" ||
  fail "settings not read from --content-root"
grep -q "UI layout Layouts/Startup.json: not valid JSON" "$played/log.txt" ||
  fail "the broken layout is not named in the log"
"$game" --headless --content-root "$data/nowhere" > "$data/refused.out" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a missing --content-root gave exit status $status, not 2"
grep -q "content-root .* is not a folder" "$data/refused.out" ||
  fail "a missing --content-root is not explained: $(cat "$data/refused.out")"
echo "ok"
