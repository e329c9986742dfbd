#!/usr/bin/env bash
# The game's command line end to end: the usage and its scenes, the content check, a headless
# start-up that reaches the game-play scene and leaves the profile, the consent answer and
# analytics on disk, a headless run of the game's scenes with its summary, the game-play
# screenshot on a fresh profile of its own, and --content-root honoured by a mode that plays.
set -u
game="$1"
fixtures="$2"
fail() { echo "FAIL: $*"; exit 1; }

usage=$("$game" --help) || fail "--help did not exit 0"
for scene in game gameplay demo stress; do
  grep -qE "^  $scene +[a-z]" <<< "$usage" || fail "--help does not describe scene $scene: $usage"
done
"$game" --screenshot /dev/null --scene load > /dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown scene did not give exit status 2"
"$game" --headless --seconds soon > /dev/null 2>&1
[ $? -eq 2 ] || fail "a --seconds that is not a number did not give exit status 2"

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

# The game's own scenes headless for 30 s of game time on that profile: the summary names the
# scenes with the times they started and the level's events.
"$game" --headless --data-dir "$data" --seconds 30 > "$data/seconds.out" 2>&1 ||
  fail "--headless --seconds 30 failed: $(tail -5 "$data/seconds.out")"
grep -q "for 30.00 s of game time" "$data/seconds.out" || fail "no summary: $(cat "$data/seconds.out")"
grep -qE "^  0 Startup +loaded at +0.00 s" "$data/seconds.out" ||
  fail "the start-up scene is not listed: $(cat "$data/seconds.out")"
grep -qE "^  1 GamePlay +loaded at .*, started at" "$data/seconds.out" ||
  fail "the game-play scene did not start: $(cat "$data/seconds.out")"
grep -q "^level events:" "$data/seconds.out" || fail "no level events listed"

# The game-play screenshot plays on a fresh profile of its own, removed afterwards, and touches
# neither the player's data directory nor anything else.
if [ -z "${CATWALK_SKIP_GL_TESTS:-}" ]; then
  mkdir "$data/tmp" "$data/xdg"
  TMPDIR="$data/tmp" XDG_DATA_HOME="$data/xdg" SDL_VIDEODRIVER=offscreen \
    "$game" --screenshot "$data/gameplay.png" --scene gameplay --at 40 > "$data/shot.out" 2>&1 ||
    fail "the game-play screenshot failed: $(tail -5 "$data/shot.out")"
  head -c 8 "$data/gameplay.png" | grep -q PNG || fail "gameplay.png is not a PNG"
  # At 40 s the third round is on: its card is picked, the fourth round's is not.
  grep -q "start tapped at .*, 3 card(s) picked" "$data/shot.out" ||
    fail "40 s is not in the third round: $(cat "$data/shot.out")"
  [ -z "$(ls -A "$data/tmp")" ] || fail "the fresh profile was left behind: $(ls "$data/tmp")"
  [ -z "$(ls -A "$data/xdg")" ] || fail "the screenshot used the player's data directory"
  # The wardrobe's screenshot opens it from the game-play scene and counts from its opening.
  SDL_VIDEODRIVER=offscreen "$game" --screenshot "$data/customize.png" --scene customize --at 3 \
    --data-dir "$data/wardrobe" > "$data/wardrobe.out" 2>&1 ||
    fail "the wardrobe screenshot failed: $(tail -5 "$data/wardrobe.out")"
  head -c 8 "$data/customize.png" | grep -q PNG || fail "customize.png is not a PNG"
  grep -q "the wardrobe opened at" "$data/wardrobe.out" ||
    fail "the wardrobe did not open: $(cat "$data/wardrobe.out")"
  grep -q '"visitCustomizeFirstTime":true' "$data/wardrobe/userData.json" ||
    fail "the wardrobe's visit is not in the profile"
fi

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
