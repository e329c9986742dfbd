#!/usr/bin/env bash
# Record and replay: the scripted player plays in the window (offscreen) with --record, unpaced
# on the game's clock, the recording is played back headless with --replay on an empty data
# directory, and both runs end with the same profile apart from its dates; a recording cut short
# by a kill still plays; a window that went to the background stands the replay still too; bad
# recordings are refused with one line naming the fault and exit status 2.
# Usage: replay_test.sh GAME [SECONDS]  (SECONDS of play in the window; a level is about 95)
set -u
game="$1"
seconds="${2:-105}"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Refused before anything is played: one line on stderr, exit status 2.
refused() {  # refused EXPECTED-TEXT ARGS...
  local expected="$1"
  shift
  mkdir -p "$work/refused"
  "$game" --headless "$@" > "$work/refused.out" 2> "$work/refused.err"
  local status=$?
  [ "$status" -eq 2 ] || fail "$* gave exit status $status, not 2: $(cat "$work/refused.err")"
  [ "$(wc -l < "$work/refused.err")" -eq 1 ] || fail "$* did not say one line: $(cat "$work/refused.err")"
  grep -qF -- "$expected" "$work/refused.err" || fail "$* did not say '$expected': $(cat "$work/refused.err")"
}
printf 'catwalk-crown recording 1 seed 7 screen 540 960 start 0\nf 1 0.016\np 1 10 nowhere 1\n' \
  > "$work/malformed.rec"
refused "missing.rec: " --replay "$work/missing.rec" --data-dir "$work/refused"
refused "line 3: a \"p\" line reads" --replay "$work/malformed.rec" --data-dir "$work/refused"
refused "--replay needs --data-dir" --replay "$work/malformed.rec"
[ -z "$(ls -A "$work/refused")" ] || fail "a refused replay touched its data directory"

# A window that went to the background and came back: the replay stands the game still in the
# same frames, as the recorded run did.
{
  echo "catwalk-crown recording 1 seed 7 screen 540 960 start 0"
  for frame in $(seq 1 120); do
    echo "f $frame 0.016"
    [ "$frame" -eq 30 ] && echo "b 30 0"
    [ "$frame" -eq 90 ] && echo "b 90 1"
  done
} > "$work/background.rec"
mkdir "$work/background"
"$game" --headless --replay "$work/background.rec" --data-dir "$work/background" \
  > "$work/background.out" 2>&1 || fail "the replay of a backgrounded window failed"
grep -q "BackgroundPause: the window is in the background" "$work/background/log.txt" &&
  grep -q "BackgroundPause: the window is back" "$work/background/log.txt" ||
  fail "the replay did not stand still while the recorded window was in the background"

if [ -n "${CATWALK_SKIP_GL_TESTS:-}" ]; then
  echo "the window run is skipped (CATWALK_SKIP_GL_TESTS)"
  exit 77
fi

mkdir "$work/window" "$work/replay" "$work/cut"
SDL_VIDEODRIVER=offscreen "$game" --seconds "$seconds" --unpaced --record "$work/run.rec" --seed 7 \
  --data-dir "$work/window" > "$work/window.out" 2>&1 ||
  fail "the recorded window run failed: $(tail -5 "$work/window.out")"
head -1 "$work/run.rec" | grep -qE "^catwalk-crown recording 1 seed 7 screen [0-9]+ [0-9]+ start [0-9]+$" ||
  fail "the recording's header is wrong: $(head -1 "$work/run.rec")"
taps=$(grep -c "^p [0-9]* [-0-9.e]* [-0-9.e]* 1$" "$work/run.rec")
[ "$taps" -ge 8 ] || fail "only $taps presses recorded"
tail -1 "$work/run.rec" | grep -q "^q " || fail "the quit is not recorded last: $(tail -1 "$work/run.rec")"

"$game" --headless --replay "$work/run.rec" --data-dir "$work/replay" > "$work/replay.out" 2>&1 ||
  fail "the replay failed: $(tail -5 "$work/replay.out")"
frames=$(grep -c "^f " "$work/run.rec")
grep -q "^replayed $frames frames .* with $taps tap(s), seed 7$" "$work/replay.out" ||
  fail "the replay did not play every frame and tap: $(grep replayed "$work/replay.out")"

# The same profile, dates aside, and one in which a level was finished and paid.
undated() { sed -E 's/"loginFirstTimeDate":\{"ticks":[0-9]+\}//' "$1/userData.json"; }
grep -qE '"playTime":([2-9]|[1-9][0-9])' "$work/window/userData.json" ||
  fail "no level was finished in the window: $(head -c 300 "$work/window/userData.json")"
[ "$(undated "$work/window")" = "$(undated "$work/replay")" ] ||
  fail "the replay's profile differs: $(diff <(undated "$work/window" | tr ',' '\n') \
    <(undated "$work/replay" | tr ',' '\n') | head -20)"
cmp -s "$work/window/prefs.json" "$work/replay/prefs.json" || fail "the preferences differ"

# Killed halfway: the recording up to its last append still plays.
head -n $((frames / 2)) "$work/run.rec" > "$work/cut.rec"
"$game" --headless --replay "$work/cut.rec" --data-dir "$work/cut" > "$work/cut.out" 2>&1 ||
  fail "a recording cut short did not play: $(tail -5 "$work/cut.out")"
grep -q '"userData"' "$work/cut/userData.json" || fail "the cut replay left no profile"
echo "recorded $frames frames with $taps presses; the replay's profile is the window's"
