#!/usr/bin/env bash
# Where the game keeps its files, end to end on a made-up home: the profile under the XDG data
# home, the log (with the two runs before it) under the XDG state home; the logs an older game
# kept beside the profile move over once, the profile staying where it is; CATWALK_CROWN_HOME
# and --data-dir put every file in one folder; a crash report a run left is told at the next
# start and kept.
set -u
game="$1"
fail() { echo "FAIL: $*"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Runs the game headless to the home screen as a player on $home whose XDG variables are unset.
start() {
  env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u CATWALK_CROWN_HOME HOME="$home" \
    "$@" "$game" --headless --run-until-scene 1 2> "$home/stderr.txt" > /dev/null
}
data="$home/.local/share/catwalk-crown"
state="$home/.local/state/catwalk-crown"

# An older game's files: its profile and two logs, all in the data directory.
start || fail "the first start failed"
cp "$data/userData.json" "$home/profile.json"
mv "$state/log.txt" "$data/log.txt"
echo "the run before" > "$data/log.txt.1"
rm -rf "$state"
start || fail "the start after the update failed"
[ ! -e "$data/log.txt" ] && [ ! -e "$data/log.txt.1" ] || fail "the old logs stayed in $data"
grep -q "GameSettings from" "$state/log.txt.1" || fail "the old log is not the state's log.txt.1"
[ "$(cat "$state/log.txt.2")" = "the run before" ] || fail "the log before it is not log.txt.2"
grep -q "GameSettings from" "$state/log.txt" || fail "this run's log is not in $state"
cmp -s "$data/userData.json" "$home/profile.json" || fail "the profile changed or moved"

# Three logs are kept.
start && start || fail "the later starts failed"
[ -f "$state/log.txt.2" ] && [ ! -e "$state/log.txt.3" ] || fail "not three logs kept"

# A crash report of the last run is told once and kept.
echo "Catwalk Crown crash report" > "$state/crash.txt"
start || fail "the start after a crash failed"
grep -q "The last run of the game crashed; its report is $state/crash.txt.1" "$home/stderr.txt" ||
  fail "the start after a crash did not say where the report is: $(cat "$home/stderr.txt")"
[ -f "$state/crash.txt.1" ] && [ ! -e "$state/crash.txt" ] || fail "the report was not kept"
start || fail "the second start after a crash failed"
grep -q "crashed" "$home/stderr.txt" && fail "the crash was told twice"

# One folder for everything: the environment variable, or --data-dir.
start CATWALK_CROWN_HOME="$home/second" || fail "the start on CATWALK_CROWN_HOME failed"
for f in userData.json log.txt; do
  [ -f "$home/second/$f" ] || fail "CATWALK_CROWN_HOME has no $f"
done
env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" CATWALK_CROWN_HOME="$home/second" "$game" \
  --headless --run-until-scene 1 --data-dir "$home/third" > /dev/null 2>&1 ||
  fail "the start on --data-dir failed"
for f in userData.json log.txt; do
  [ -f "$home/third/$f" ] || fail "--data-dir has no $f"
done
echo "ok"
