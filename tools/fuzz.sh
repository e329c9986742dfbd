#!/usr/bin/env bash
# Fuzzes the readers of the player's files and of the catalogues (tests/fuzz):
#   tools/fuzz.sh [SECONDS] [TARGET...]      default: 60 seconds each, every target at once
# Installs clang's libFuzzer when missing, configures and builds the fuzz preset in build-fuzz/,
# then runs each target over its seeds (tests/fuzz/corpus/<target>, read only) and its working
# corpus (build-fuzz/fuzz-corpus/<target>, which keeps what the runs found). Prints each
# target's executions; a target that finds a crash leaves the input in build-fuzz/fuzz-crashes/
# and makes the script exit 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# Needed only here, not by the game's build: clang and its sanitizer and fuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

fuzz_ensure_packages() {
  local missing=() p
  for p in "${FUZZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    return 1
  fi
}

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(profile settings prefs catalogue)

fuzz_ensure_packages
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz -j"$(nproc 2>/dev/null || echo 2)"

mkdir -p build-fuzz/fuzz-corpus build-fuzz/fuzz-crashes build-fuzz/fuzz-logs
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/fuzz-corpus/$t"
  build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/fuzz-crashes/$t-" \
    "build-fuzz/fuzz-corpus/$t" "tests/fuzz/corpus/$t" >"build-fuzz/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=build-fuzz/fuzz-logs/$t.log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    corpus=$(sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/cov \1, features \2, corpus \3/p' "$log" | tail -1)
    echo "$t: $runs executions in ${seconds} s ($rate/s), $corpus, no crash"
  else
    echo "$t: CRASH; see $log and build-fuzz/fuzz-crashes/$t-*"
    status=1
  fi
done
exit $status
