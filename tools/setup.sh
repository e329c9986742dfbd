# Shared set-up for ./play and ./run-tests: Debian packages, then a Release build in build/.
# Sourced, not run. Both steps are quick when there is nothing to do.

# Everything the build, the tests and the offscreen renderer need on Debian 12.
CATWALK_PACKAGES=(
  build-essential cmake pkg-config ccache
  nlohmann-json3-dev libgtest-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev libtinygltf-dev zlib1g-dev
  fonts-comfortaa libgl1-mesa-dri libegl-mesa0
)

catwalk_missing_packages() {
  local missing=() p
  for p in "${CATWALK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

catwalk_ensure_packages() {
  local missing
  missing=$(catwalk_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install -y --no-install-recommends $missing"
    return 1
  fi
}

catwalk_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset release >/dev/null
  fi
  cmake --build build -j"$jobs"
}
