#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, freetype, SDL2, SDL2_ttf, SDL2_mixer, and
# GoogleTest for the engine's tests) for
# WebAssembly from Debian's own source packages, into a prefix: emscripten's downloading ports
# are never used, so the build needs nothing beyond Debian's archive.
#   tools/web/deps.sh PREFIX
# Run by tools/web/build.sh, which installs the packages it needs first.
set -euo pipefail
prefix=$(realpath -m "$1")
work=$prefix/src
mkdir -p "$work" "$prefix/lib" "$prefix/include"
cd "$work"

# Each library is built once: a stamp in the prefix says it is there (remove the prefix to
# build everything again).
done_before() { [ -f "$prefix/.built-$1" ]; }
mark_done() { touch "$prefix/.built-$1"; }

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
if ! done_before zlib; then
  fetch zlib
  rm -rf "$work/zlib-build" && mkdir -p "$work/zlib-build"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc $flags -DHAVE_UNISTD_H -c "$REPLY/$c.c" -o "$work/zlib-build/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$work"/zlib-build/*.o
  cp "$REPLY/zlib.h" "$REPLY/zconf.h" "$prefix/include/"
  mark_done zlib
fi

# cmake_build NAME SOURCE [CMAKE OPTION...]: SOURCE is a Debian source package or a folder.
cmake_build() {
  local name=$1 src=$2
  shift 2
  done_before "$name" && return 0
  if [ ! -d "$src" ]; then
    fetch "$src"
    src=$REPLY
  fi
  rm -rf "$work/$name-build"
  emcmake cmake -S "$src" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1
  cmake --build "$work/$name-build" -j"$jobs" >>"$work/$name.log" 2>&1
  cmake --install "$work/$name-build" >>"$work/$name.log" 2>&1
  mark_done "$name"
}

# freetype with the zlib above, never its bundled copy (two crc32 would not link).
cmake_build freetype freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="$prefix/include"

cmake_build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF

cmake_build sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# The game decodes its Ogg Vorbis sounds itself (engine/audio): the mixer needs none of its codecs.
cmake_build sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# GoogleTest for the engine's tests under node, from Debian's libgtest-dev sources.
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
  -Dgtest_disable_pthreads=ON
