# shellcheck shell=bash
# The Debian packages of the browser build and its test, on top of tools/setup.sh's: emscripten,
# the source packages' tools (dpkg-dev for apt-get source) and Debian's Chromium. Sourced.
source tools/setup.sh
CATWALK_WEB_PACKAGES=(emscripten dpkg-dev chromium)
CATWALK_DEB_SRC=/etc/apt/sources.list.d/catwalk-deb-src.sources

# apt-get source needs deb-src lines; one for Debian's own archive is added when none is there.
catwalk_web_ensure_sources() {
  if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "No deb-src line in the APT sources; add one for Debian's archive (as root)"
    return 1
  fi
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suite" "$suite" >"$CATWALK_DEB_SRC"
  apt-get update >/dev/null
}

catwalk_web_ensure_packages() {
  CATWALK_PACKAGES+=("${CATWALK_WEB_PACKAGES[@]}")
  catwalk_ensure_packages
  catwalk_web_ensure_sources
}
