#!/usr/bin/env bash
# One game per data directory, end to end: while the directory's lock is held (by the flock
# tool, exactly as another running game holds it), every mode that plays refuses with exit
# status 3 and leaves the running game's log, analytics and profile alone; the content check
# and --help never touch the directory; a directory that cannot hold the lock is refused too.
set -u
game="$1"
fail() { echo "FAIL: $*"; exit 1; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --headless --data-dir "$data" --run-until-scene 1 > /dev/null 2>&1 ||
  fail "the first start-up failed"
[ -f "$data/catwalk-crown.lock" ] || fail "no lock file in the data directory"
before=$(mktemp -d "$data/before.XXXXXX")
cp "$data/log.txt" "$data/analytics.jsonl" "$data/userData.json" "$before/"

exec 9> "$data/catwalk-crown.lock"
flock -n 9 || fail "the game kept its lock after it exited"
for mode in "--headless --run-until-scene 1" "--headless --seconds 1" \
            "--screenshot $data/shot.png --scene demo" ""; do
  # shellcheck disable=SC2086  # the mode is several words
  err=$("$game" $mode --data-dir "$data" 2>&1 9>&- > /dev/null)
  status=$?
  [ "$status" -eq 3 ] || fail "'$mode' on a directory in use gave exit status $status, not 3"
  [ "$err" = "catwalk-crown: the profile in $data is in use by another running game; close that one first" ] ||
    fail "'$mode' did not say the profile is in use: $err"
done
[ ! -e "$data/shot.png" ] || fail "a refused screenshot was written"
"$game" --help --data-dir "$data" 9>&- > /dev/null || fail "--help refused while the lock is held"
"$game" --validate-content --data-dir "$data" 9>&- > /dev/null ||
  fail "--validate-content refused while the lock is held"
for f in log.txt analytics.jsonl userData.json; do
  cmp -s "$before/$f" "$data/$f" || fail "a refused start or the content check changed $f"
done
exec 9>&-
"$game" --validate-content --data-dir "$data/unused" > /dev/null || fail "content check failed"
[ ! -e "$data/unused" ] || fail "--validate-content created its data directory"
"$game" --headless --data-dir "$data" --run-until-scene 1 > /dev/null 2>&1 ||
  fail "the game did not start once the lock was free"

err=$("$game" --headless --data-dir "$data/userData.json/sub" 2>&1 > /dev/null)
status=$?
[ "$status" -eq 3 ] || fail "an unusable data directory gave exit status $status, not 3"
grep -q "cannot keep the profile in $data/userData.json/sub" <<< "$err" ||
  fail "an unusable data directory was not reported: $err"
echo "ok"
