#!/usr/bin/env bash
# What the command line refuses, and how a run is stopped. Every argument that is not of its
# option's form (a seed that is no integer or past 64 bits, a count or a time past its bound, an
# empty or file-like data directory, an unknown option) is refused with exit status 2 and one
# line naming it and its form, then the short usage, before anything touches a data directory.
# Every mode that plays ends on SIGTERM and SIGINT as on a closed window: what is due is saved,
# and the exit status is 128 + the signal.
set -u
game="$1"
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A refusal that slipped through would play on the default profile: keep that one in $work too.
export XDG_DATA_HOME="$work/xdg"
data="$work/data"
mkdir "$data"
touch "$work/a-file"

# [SECTION] Refusals: arguments, then the first line the game must print.
while IFS='|' read -r args line; do
  [ -z "$args" ] && continue
  eval "set -- $args"
  line=${line//\$work/$work}
  err=$("$game" --data-dir "$data" "$@" 2>&1 > /dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "'$args' gave exit status $status, not 2: $err"
  [ "$(head -1 <<< "$err")" = "catwalk-crown: $line" ] ||
    fail "'$args' did not name what it refused: $(head -1 <<< "$err")"
  sed -n 2p <<< "$err" | grep -q "^usage: catwalk-crown" ||
    fail "'$args' did not show the short usage after the refusal: $err"
  [ "$(wc -l <<< "$err")" -le 6 ] || fail "'$args' printed more than the short usage: $err"
done <<'CASES'
--headless --seed abc|--seed "abc": expected an integer from 0 to 18446744073709551615
--headless --seed -1|--seed "-1": expected an integer from 0 to 18446744073709551615
--headless --seed 18446744073709551616|--seed "18446744073709551616": expected an integer from 0 to 18446744073709551615
--headless --seed 1180591620717411303424|--seed "1180591620717411303424": expected an integer from 0 to 18446744073709551615
--headless --seed ' 7'|--seed " 7": expected an integer from 0 to 18446744073709551615
--headless --autoplay -1|--autoplay "-1": expected a number of levels from 1 to 1000000
--headless --autoplay 0|--autoplay "0": expected a number of levels from 1 to 1000000
--headless --autoplay 99999999999|--autoplay "99999999999": expected a number of levels from 1 to 1000000
--headless --autoplay 1000001|--autoplay "1000001": expected a number of levels from 1 to 1000000
--headless --seconds nan|--seconds "nan": expected a number of seconds from 0 to 86400
--headless --seconds inf|--seconds "inf": expected a number of seconds from 0 to 86400
--headless --seconds 1e308|--seconds "1e308": expected a number of seconds from 0 to 86400
--headless --seconds 86401|--seconds "86401": expected a number of seconds from 0 to 86400
--headless --seconds 0x10|--seconds "0x10": expected a number of seconds from 0 to 86400
--headless --seconds -1|--seconds "-1": expected a number of seconds from 0 to 86400
--screenshot x.png --scene gameplay --at 1e12|--at "1e12": expected a number of seconds from 0 to 86400
--headless --run-until-scene 9|--run-until-scene "9": expected a build index from 0 to 4
--headless --policy lucky|--policy "lucky": expected best, worst, random or idle
--screenshot x.png --scene load|--scene "load": expected game, gameplay, customize, queen, demo, stress or showcase
--screenshot ''|--screenshot "": expected a PNG file name
--headless --content-root ''|--content-root "": expected a folder of the game's content
--headless --bogus|"--bogus" is not an option
--headless --seed|--seed needs a value: an integer from 0 to 18446744073709551615
--headless --data-dir ''|--data-dir "": expected a folder for the profile, not empty and not a file
--headless --data-dir "$work/a-file"|--data-dir "$work/a-file": expected a folder for the profile, not empty and not a file
CASES
[ -z "$(ls -A "$data")" ] || fail "a refused command line touched the data directory: $(ls "$data")"
[ ! -e "$XDG_DATA_HOME" ] || fail "a refused command line played on the default profile"

# [SECTION] Stop signals: the signal, then a run that would go on for a day.
stop() {
  local signal="$1" number="$2" ready="$3"
  shift 3
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  SDL_VIDEODRIVER=offscreen "$game" "$@" --data-dir "$dir" > "$dir/out" 2>&1 &
  local pid=$!
  # Signalled once the run has got as far as `ready` (a file in its data directory).
  for _ in $(seq 600); do
    [ -s "$dir/$ready" ] && break
    kill -0 "$pid" 2> /dev/null || fail "'$*' ended before it was signalled: $(tail -3 "$dir/out")"
    sleep 0.1
  done
  kill "-$signal" "$pid"
  # A run that ignores the signal is not waited on for ever.
  for _ in $(seq 600); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid"
    fail "'$*' went on after SIG$signal"
  fi
  wait "$pid"
  local status=$?
  [ "$status" -eq $((128 + number)) ] ||
    fail "'$*' ended with status $status on SIG$signal, not $((128 + number)): $(tail -3 "$dir/out")"
  grep -q "stopped by signal $number" "$dir/out" || fail "'$*' did not say it was stopped"
  if [ "$ready" = userData.json ]; then
    # The quit's own save: a game that has quit is no longer in its game-play session.
    grep -q '"openSessionPlay":false' "$dir/userData.json" ||
      fail "'$*' did not save as it quit on SIG$signal"
  fi
}
stop TERM 15 userData.json --headless --seconds 86400
stop INT 2 userData.json --headless --autoplay 1000000
if [ -z "${CATWALK_SKIP_GL_TESTS:-}" ]; then
  stop TERM 15 userData.json --screenshot "$work/never.png" --scene gameplay --at 86400
  [ ! -e "$work/never.png" ] || fail "a stopped screenshot wrote the frame it stopped at"
  stop INT 2 log.txt --seconds 86400
fi
echo "ok"
