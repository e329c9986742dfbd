#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` packs the installed game, its dependencies read off the
# shared libraries it links (dpkg-shlibdeps), and `dpkg-deb` lists them and the files a desktop
# needs. Skipped (77) without cpack's Debian tools.
set -u
build="$1"
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(find "$work" -maxdepth 1 -name 'catwalk-crown_*.deb')
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack wrote no catwalk-crown_*.deb"; }

info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<< "$info")
for library in libc6 libsdl2 libsdl2-ttf libsdl2-mixer libepoxy0 zlib1g; do
  [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
grep -q "^ Section: games" <<< "$info" || fail "the package is not in the games section"

contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/catwalk-crown ./usr/share/catwalk-crown/content/Catalogue/Topics.json \
         ./usr/share/catwalk-crown/fonts/Comfortaa-Regular.ttf \
         ./usr/share/applications/io.github.catwalkcrown.CatwalkCrown.desktop \
         ./usr/share/metainfo/io.github.catwalkcrown.CatwalkCrown.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/io.github.catwalkcrown.CatwalkCrown.png; do
  grep -qF " $f" <<< "$contents" || fail "the package does not hold $f"
done
# Only the game: no test program, benchmark or library of the build.
if grep -E "/(lib|include)/|_tests|_bench" <<< "$contents"; then
  fail "the package holds files of the build besides the game"
fi
echo "$info" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/\1:/p'
