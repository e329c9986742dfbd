#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, freetype, SDL2, SDL2_ttf, SDL2_mixer) for
# WebAssembly from Debian's own source packages, into a prefix: emscripten's downloading ports
# are never used, so the build needs nothing beyond Debian's archive.
#   tools/web/deps.sh PREFIX
# Sourced helpers come from tools/web/setup.sh; run through tools/web/build.sh.
set -euo pipefail
prefix=$(realpath -m "$1")
work=$prefix/src
stamp=$prefix/.built
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$stamp" ] && [ "$stamp" -nt "$here/deps.sh" ] && exit 0
mkdir -p "$work" "$prefix/lib" "$prefix/include"
cd "$work"

# apt-get source unpacks each package into <name>-<version>/ once.
fetch() {
  local pkg=$1
  if ! compgen -G "$work/$pkg-[0-9]*/" >/dev/null; then
    apt-get source --download-only "$pkg" >/dev/null
    dpkg-source --no-check -x "$(ls "${pkg}"_*.dsc | head -n 1)" >/dev/null
  fi
  REPLY=$(compgen -G "$work/$pkg-[0-9]*/" | head -n 1)
  REPLY=${REPLY%/}
}
jobs=$(nproc 2>/dev/null || echo 2)
flags="-O2"

# zlib: Debian's CMake files of it are incomplete for a cross build; its sources compile directly.
fetch zlib
rm -rf "$work/zlib-build" && mkdir -p "$work/zlib-build"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil; do
  emcc $flags -DHAVE_UNISTD_H -c "$REPLY/$c.c" -o "$work/zlib-build/$c.o"
done
emar rcs "$prefix/lib/libz.a" "$work"/zlib-build/*.o
cp "$REPLY/zlib.h" "$REPLY/zconf.h" "$prefix/include/"

cmake_build() {
  local src=$1 name=$2
  shift 2
  rm -rf "$work/$name-build"
  emcmake cmake -S "$src" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1
  cmake --build "$work/$name-build" -j"$jobs" >>"$work/$name.log" 2>&1
  cmake --install "$work/$name-build" >>"$work/$name.log" 2>&1
}

# freetype with the zlib above, never its bundled copy (two crc32 would not link).
fetch freetype
cmake_build "$REPLY" freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"

fetch libsdl2
cmake_build "$REPLY" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF

fetch libsdl2-ttf
cmake_build "$REPLY" sdl2_ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# The game decodes its Ogg Vorbis sounds itself (engine/audio): the mixer needs none of its codecs.
fetch libsdl2-mixer
cmake_build "$REPLY" sdl2_mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
touch "$stamp"
