#!/usr/bin/env bash
# --deliver-notifications end to end, against a private session bus of our own: a schedule with
# one notification due minutes ago, one missed days ago and one due tomorrow; the bus monitor
# sees one Notify call of the freedesktop notification interface, with the due one's title and
# text as its arguments, and the schedule keeps tomorrow's alone. Without any session bus the
# delivery still takes what is due off the schedule and exits 0; while a game holds the data
# directory it delivers nothing. The clock is faked through the schedule: its fire times are
# set around the moment of the run.
set -u
game="$1"
fail() { echo "FAIL: $*"; exit 1; }
for tool in dbus-daemon dbus-monitor flock; do
  command -v "$tool" > /dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done

work=$(mktemp -d)
bus_pid=""
monitor_pid=""
cleanup() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2> /dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=UTC

# Ticks of 100 ns since 1 January of year 1, as the schedule keeps fire times.
ticks_at() { echo $(( ($(date +%s) + $1 + 62135596800) * 10000000 )); }
write_schedule() {
  cat > "$1/notifications.json" << JSON
{"nextId": 4,
 "channels": [{"id": "default_channel", "name": "Default Channel",
               "description": "For Generic notifications", "importance": 3}],
 "pending": [
  {"id": 1, "channel": "default_channel", "title": "Missed long ago", "text": "old",
   "smallIcon": "icon", "largeIcon": "logo", "fireTicks": $(ticks_at -259200)},
  {"id": 2, "channel": "default_channel", "title": "Due title \$(touch $work/pwned)",
   "text": "Due text; rm -rf /", "smallIcon": "icon", "largeIcon": "logo",
   "fireTicks": $(ticks_at -120)},
  {"id": 3, "channel": "default_channel", "title": "Tomorrow title", "text": "later",
   "smallIcon": "icon", "largeIcon": "logo", "fireTicks": $(ticks_at 86400)}]}
JSON
}

# A bus that starts no services: nobody answers on the notification interface, so the call is
# what the monitor sees of it.
cat > "$work/bus.conf" << XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
dbus-daemon --config-file="$work/bus.conf" --fork --print-pid=3 3> "$work/bus.pid" ||
  fail "the private bus did not start"
bus_pid=$(cat "$work/bus.pid")
address="unix:path=$work/bus"
dbus-monitor --address "$address" "interface='org.freedesktop.Notifications'" \
  > "$work/monitor.txt" 2>&1 &
monitor_pid=$!
for _ in $(seq 50); do
  grep -q "NameAcquired\|BecomeMonitor\|member=" "$work/monitor.txt" 2> /dev/null && break
  sleep 0.1
done

data="$work/data"
mkdir "$data"
write_schedule "$data"
out=$(DBUS_SESSION_BUS_ADDRESS="$address" "$game" --deliver-notifications --data-dir "$data" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "delivery exited with $status: $out"
echo "$out" | grep -q "2 notification(s) due, 0 shown, 1 missed, 1 pending" ||
  fail "delivery did not report what it did: $out"
for _ in $(seq 50); do
  grep -q "Due text" "$work/monitor.txt" && break
  sleep 0.1
done
grep -q "member=Notify" "$work/monitor.txt" || fail "no Notify call on the bus: $(cat "$work/monitor.txt")"
[ "$(grep -c "member=Notify" "$work/monitor.txt")" -eq 1 ] || fail "more than one Notify call"
grep -q 'string "Catwalk Crown"' "$work/monitor.txt" || fail "the call does not name the game"
grep -qF 'string "Due title $(touch' "$work/monitor.txt" || fail "the due title was not sent as it is"
grep -qF 'string "Due text; rm -rf /"' "$work/monitor.txt" || fail "the due text was not sent"
grep -q "Tomorrow title\|Missed long ago" "$work/monitor.txt" && fail "a notification not due was sent"
[ ! -e "$work/pwned" ] || fail "a title was run as a command"
grep -q "Tomorrow title" "$data/notifications.json" || fail "tomorrow's notification is gone"
grep -q "Due title\|Missed long ago" "$data/notifications.json" && fail "a delivered one is still pending"

# No session bus at all: nothing shows, nothing fails, what was due is taken off.
write_schedule "$data"
out=$(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/none" \
      "$game" --deliver-notifications --data-dir "$data" 2>&1) ||
  fail "delivery without a bus failed: $out"
echo "$out" | grep -q "no session bus" || fail "delivery without a bus did not say why: $out"
grep -q "Due title" "$data/notifications.json" && fail "without a bus the due one stayed"

# While a game holds the data directory, the timer's run leaves it alone.
write_schedule "$data"
exec 9> "$data/catwalk-crown.lock"
flock -n 9 || fail "cannot hold the data directory's lock"
out=$("$game" --deliver-notifications --data-dir "$data" 2>&1 9>&-) ||
  fail "delivery while a game plays failed: $out"
echo "$out" | grep -q "in use by a running game; nothing delivered now" ||
  fail "delivery while a game plays did not say so: $out"
grep -q "Due title" "$data/notifications.json" || fail "delivery changed a schedule in use"
exec 9>&-
echo "ok"
