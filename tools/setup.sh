# shellcheck shell=bash
# Shared set-up for ./play and ./run-tests: Debian packages, then a Release build in build/.
# Sourced, not run. Both steps are quick when there is nothing to do, and both keep what the
# tools print in a log under build/, showing only one line unless something fails.

# Everything the build, the tests and the offscreen renderer need on Debian 12.
CATWALK_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  nlohmann-json3-dev libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev libtinygltf-dev zlib1g-dev
  libcurl4-openssl-dev libssl-dev ca-certificates python3
  fonts-comfortaa libgl1-mesa-dri libegl-mesa0 libdbus-1-dev dbus-daemon dbus-bin
  dpkg-dev desktop-file-utils appstream
)
CATWALK_PACKAGES_LOG=build/packages.log
CATWALK_BUILD_LOG=build/build.log

catwalk_missing_packages() {
  local missing=() p
  for p in "${CATWALK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

# Installs the missing packages as root, printing the one apt-get line it runs; anyone else is
# told the line to run. apt-get's own output goes to the packages log.
catwalk_ensure_packages() {
  local missing install
  missing=$(catwalk_missing_packages)
  [ -z "$missing" ] && return 0
  install="apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; install them with: sudo $install"
    return 1
  fi
  echo "$install"
  mkdir -p build
  # shellcheck disable=SC2086
  if ! { apt-get update &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing; } \
    >"$CATWALK_PACKAGES_LOG" 2>&1 </dev/null; then
    echo "Installing the packages failed; the end of $CATWALK_PACKAGES_LOG:"
    tail -n 20 "$CATWALK_PACKAGES_LOG"
    return 1
  fi
}

# Sets REPLY to what a build-tool status message is doing, short: "compiling engine.cpp",
# "compiling cmake_pch.hxx.gch", "linking catwalk-crown", "built engine".
catwalk_step_name() {
  local m=$1
  if [[ $m =~ ^Building\ [A-Z]+\ object\ (.*)$ ]]; then
    REPLY=${BASH_REMATCH[1]##*/}
    REPLY="compiling ${REPLY%.o}"
  elif [[ $m =~ ^Linking\ [A-Z]+\ [a-z\ ]+\ (.*)$ ]]; then
    REPLY="linking ${BASH_REMATCH[1]##*/}"
  elif [[ $m =~ ^Built\ target\ (.*)$ ]]; then
    REPLY="built ${BASH_REMATCH[1]}"
  else
    REPLY=${m,}
  fi
}

# catwalk_progress LOG [COLUMNS]: reads a build's output (CMake's Makefiles, "[ 45%] ...", or
# Ninja, "[12/127] ...") and shows its progress: a bar, the percentage and the step, naming LOG.
# With COLUMNS (a terminal's width) it redraws one line and ends it at the end of the output;
# without, it prints a line whenever the percentage reaches another tenth. A build with nothing
# to do shows nothing. It runs beside the compiler, so it starts no process per line.
catwalk_progress() {
  local log=$1 columns=${2:-} line pct message text total="" shown=-1 working=0
  local full='####################' empty='....................'
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
      pct=${BASH_REMATCH[1]} message=${BASH_REMATCH[2]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
      pct=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2])) message=${BASH_REMATCH[3]}
      # Ninja counts anew after it re-ran CMake.
      [ "${BASH_REMATCH[2]}" = "$total" ] || shown=-1
      total=${BASH_REMATCH[2]}
    else
      continue
    fi
    # An up-to-date build still reports every target built (Makefiles) or its look for new
    # source files (Ninja); those alone are no work to show.
    case $message in
      "Built target "* | "Re-checking globbed directories"*) ;;
      *) working=1 ;;
    esac
    [ "$working" -eq 1 ] || continue
    [ -n "$columns" ] || [ $((pct / 10)) -gt "$shown" ] || continue
    shown=$((pct / 10))
    catwalk_step_name "$message"
    printf -v text 'Building (log: %s) [%s%s] %3d%% %s' "$log" "${full:0:pct/5}" \
      "${empty:pct/5}" "$pct" "$REPLY"
    if [ -n "$columns" ]; then
      printf '\r%s\033[K' "${text:0:columns-1}"
    else
      echo "$text"
    fi
  done
  if [ -n "$columns" ] && [ "$working" -eq 1 ]; then
    echo
  fi
}

# catwalk_failure_lines LOG [COUNT]: the lines of a failed build's LOG that say what went wrong,
# the last COUNT of them (all without): the tools' messages without blank lines, progress and
# status lines, the preset's variables, the recursive make's lines or the command line Ninja
# repeats after "FAILED:".
catwalk_failure_lines() {
  grep -Ev '^\[ *[0-9]+%\] |^\[[0-9]+/[0-9]+\] |^g?make(\[[0-9]+\])?: |^ninja: |^-- |^$' "$1" |
    grep -Ev '^Preset CMake variables:$|^  [A-Z_]+=".*"$' |
    awk 'command { command = 0; next } /^FAILED: / { command = 1 } { print }' |
    tail -n "${2:-+1}"
}

# catwalk_build COUNT [TARGET...]: configures build/ once and builds TARGET (everything without)
# with one progress line; a failure shows the last COUNT lines that matter (all for "all") and
# where the whole log is.
catwalk_build() {
  local count=$1 jobs columns="" status=0 target targets=()
  # The build's status, not the progress filter's, whatever the caller's options.
  local -
  set -o pipefail
  shift
  [ "$count" = all ] && count=""
  for target in "$@"; do targets+=(--target "$target"); done
  jobs=$(nproc 2>/dev/null || echo 2)
  [ -t 1 ] && columns=$(tput cols 2>/dev/null || echo 80)
  mkdir -p build
  {
    if [ ! -f build/CMakeCache.txt ]; then
      cmake --preset release || exit
    fi
    cmake --build build -j"$jobs" "${targets[@]}"
  } </dev/null 2>&1 | tee "$CATWALK_BUILD_LOG" | catwalk_progress "$CATWALK_BUILD_LOG" "$columns" ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "The build failed; the whole log is $CATWALK_BUILD_LOG. What went wrong:"
    catwalk_failure_lines "$CATWALK_BUILD_LOG" "$count"
    return "$status"
  fi
}
