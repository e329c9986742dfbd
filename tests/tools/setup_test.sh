#!/usr/bin/env bash
# The build's progress line and failure report (tools/setup.sh) over recorded logs of both build
# tools: the lines printed without a terminal, an up-to-date build printing none, the redrawn
# line on a terminal cut to its width, what a failed build shows, and catwalk_build end to end
# on a stand-in cmake: configure once, the target asked for, the log kept, the build's status.
# Then the package check on a stand-in apt-get: the one line it shows, as root or not.
set -u
setup="$1"
logs=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=../../tools/setup.sh
source "$setup"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# same NAME ACTUAL: ACTUAL must equal the expected text on standard input.
same() {
  local expected
  expected=$(cat)
  [ "$2" = "$expected" ] || fail "$1:"$'\n'"$(diff <(echo "$expected") <(echo "$2"))"
}

# [SECTION] Without a terminal: a line each time the percentage reaches another tenth

progress_of() { catwalk_progress build/build.log < "$logs/$1"; }

same "Makefiles, built" "$(progress_of make_built.log)" <<'EOF'
Building (log: build/build.log) [....................]   0% compiling engine.cpp
Building (log: build/build.log) [###.................]  17% compiling prefab.cpp
Building (log: build/build.log) [#####...............]  29% linking libengine.a
Building (log: build/build.log) [######..............]  34% built sdk
Building (log: build/build.log) [##########..........]  53% compiling catalogue_loader.cpp
Building (log: build/build.log) [###################.]  97% built app
Building (log: build/build.log) [####################] 100% linking catwalk-crown
EOF
same "Ninja, built" "$(progress_of ninja_built.log)" <<'EOF'
Building (log: build/build.log) [....................]   0% compiling random.cpp
Building (log: build/build.log) [######..............]  32% compiling save_file.cpp
Building (log: build/build.log) [#################...]  89% linking libengine.a
Building (log: build/build.log) [###################.]  99% linking libapp.a
Building (log: build/build.log) [####################] 100% linking catwalk-crown
EOF
same "Makefiles, up to date" "$(progress_of make_up_to_date.log)" < /dev/null
same "Ninja, up to date" "$(progress_of ninja_up_to_date.log)" < /dev/null
# The targets already built before the failure show nothing; Ninja counts anew after CMake.
same "Makefiles, failed" "$(progress_of make_failed.log)" <<'EOF'
Building (log: build/build.log) [##########..........]  53% compiling catalogue_loader.cpp
EOF
same "Ninja, failed" "$(progress_of ninja_failed.log)" <<'EOF'
Building (log: build/build.log) [##########..........]  50% re-running CMake...
Building (log: build/build.log) [#####...............]  25% compiling str.cpp
EOF

# [SECTION] On a terminal: one line redrawn at every step, no wider than the terminal

# The sentinel keeps the line's end, which $(...) would drop.
drawn=$(catwalk_progress build/build.log 70 < "$logs/make_built.log"; echo .)
[[ $drawn == $'\r'*$'\n.' ]] ||
  fail "the terminal line is not redrawn from its start and ended: $drawn"
frames=$(tr '\r' '\n' <<< "${drawn:1:-2}" | sed 's/\x1b\[K$//')
[ "$(wc -l <<< "$frames")" -eq 12 ] || fail "not one frame per working step: $frames"
awk 'length > 69 { exit 1 }' <<< "$frames" || fail "a frame is wider than the terminal: $frames"
same "the last frame, cut to the width" "$(tail -n 1 <<< "$frames")" <<'EOF'
Building (log: build/build.log) [####################] 100% built cat
EOF
same "an up-to-date build draws nothing" \
  "$(catwalk_progress build/build.log 80 < "$logs/ninja_up_to_date.log")" < /dev/null

# [SECTION] A failed build: the lines that say what went wrong

same "Makefiles, what went wrong" "$(catwalk_failure_lines "$logs/make_failed.log")" <<'EOF'
/src/catwalk-crown/src/records/catalogue_loader.cpp: In function ‘int broken()’:
/src/catwalk-crown/src/records/catalogue_loader.cpp:469:23: error: ‘undefined_name’ was not declared in this scope
  469 | int broken() { return undefined_name; }
      |                       ^~~~~~~~~~~~~~
EOF
same "Ninja, what went wrong" "$(catwalk_failure_lines "$logs/ninja_failed.log")" <<'EOF'
FAILED: src/CMakeFiles/engine.dir/engine/core/str.cpp.o
/src/catwalk-crown/src/engine/core/str.cpp: In function ‘int broken()’:
/src/catwalk-crown/src/engine/core/str.cpp:1:23: error: ‘undefined_name’ was not declared in this scope
    1 | int broken() { return undefined_name; }
      |                       ^~~~~~~~~~~~~~
EOF
same "the last two lines" "$(catwalk_failure_lines "$logs/ninja_failed.log" 2)" <<'EOF'
    1 | int broken() { return undefined_name; }
      |                       ^~~~~~~~~~~~~~
EOF

# [SECTION] catwalk_build on a stand-in cmake that plays a recorded log back

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "$*" >> "$CALLS"
if [ "$1" = --build ]; then
  cat "$PLAYBACK"
  exit "$STATUS"
fi
EOF
chmod +x "$work/bin/cmake"
# build_with LOG STATUS FOLDER TARGET...: runs catwalk_build in a folder, "fresh" or
# "configured", on a cmake that plays LOG back and exits with STATUS; sets out and status.
build_with() {
  export PLAYBACK="$logs/$1" STATUS=$2 CALLS="$work/calls"
  rm -rf "$work/tree" "$CALLS"
  mkdir -p "$work/tree/build"
  [ "$3" = fresh ] || touch "$work/tree/build/CMakeCache.txt"
  shift 3
  out=$(cd "$work/tree" && PATH="$work/bin:$PATH" catwalk_build 3 "$@")
  status=$?
}

build_with make_failed.log 2 fresh catwalk-crown
[ "$status" -eq 2 ] || fail "a failed build returned $status, not the build's 2"
cmp -s "$work/tree/build/build.log" "$logs/make_failed.log" || fail "the log is not the build's output"
same "a failed build's lines" "$out" <<'EOF'
Building (log: build/build.log) [##########..........]  53% compiling catalogue_loader.cpp
The build failed; the whole log is build/build.log. What went wrong:
/src/catwalk-crown/src/records/catalogue_loader.cpp:469:23: error: ‘undefined_name’ was not declared in this scope
  469 | int broken() { return undefined_name; }
      |                       ^~~~~~~~~~~~~~
EOF
same "a fresh folder's cmake runs" "$(cat "$work/calls")" <<EOF
--preset release
--build build -j$(nproc) --target catwalk-crown
EOF

build_with ninja_built.log 0 configured
[ "$status" -eq 0 ] || fail "a good build returned $status"
same "a good build prints its progress only" "$out" < <(progress_of ninja_built.log)
same "a configured folder's cmake runs" "$(cat "$work/calls")" <<EOF
--build build -j$(nproc)
EOF

# [SECTION] Packages: the one apt-get line, run as root or printed for anyone else

CATWALK_PACKAGES=(bash no-such-package-here)
id() { echo "$uid"; }
apt-get() {
  echo "apt-get $*"
  [[ $* != install* ]] || return "$apt_status"
}
# packages_with UID APT_STATUS: runs catwalk_ensure_packages in a fresh folder as that user, on
# an apt-get that only says what it was asked; sets out and status.
packages_with() {
  uid=$1 apt_status=$2
  rm -rf "$work/tree"
  mkdir "$work/tree"
  out=$(cd "$work/tree" && catwalk_ensure_packages)
  status=$?
}
install="apt-get install -y --no-install-recommends no-such-package-here"

packages_with 1000 0
[ "$status" -eq 1 ] || fail "a user without the packages was let through"
same "a user is told the line to run" "$out" <<< "Missing packages; install them with: sudo $install"
[ ! -e "$work/tree/build" ] || fail "a user's check wrote to the build folder"
packages_with 0 0
[ "$status" -eq 0 ] || fail "an install that worked returned $status"
same "root sees the line it runs" "$out" <<< "$install"
same "apt-get's output is in the log" "$(cat "$work/tree/build/packages.log")" <<EOF
apt-get update
$install
EOF
packages_with 0 100
[ "$status" -eq 1 ] || fail "an install that failed returned $status"
same "a failed install shows its log's end" "$out" <<EOF
$install
Installing the packages failed; the end of build/packages.log:
apt-get update
$install
EOF

[ "$failures" -eq 0 ] || exit 1
echo "set-up: all checks passed"
