#!/usr/bin/env bash
# The installed game, end to end: `cmake --install` into a temporary prefix, then the installed
# binary run from a folder far from the source tree reads the content and font it was installed
# with (never the source tree's), plays a level headless and draws a frame; a prefix moved
# elsewhere still works; an installation without its content says so; --version names the
# version and commit.
set -u
build="$1"
source_dir="$2"
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/catwalk-crown share/catwalk-crown/content/Catalogue/Topics.json \
         share/catwalk-crown/fonts/Comfortaa-Bold.ttf \
         share/applications/io.github.catwalkcrown.CatwalkCrown.desktop \
         share/metainfo/io.github.catwalkcrown.CatwalkCrown.metainfo.xml \
         share/icons/hicolor/48x48/apps/io.github.catwalkcrown.CatwalkCrown.png \
         share/icons/hicolor/512x512/apps/io.github.catwalkcrown.CatwalkCrown.png; do
  [ -e "$work/prefix/$f" ] || fail "the installation has no $f"
done

# Runs the installed game at PREFIX from an empty folder, with HOME there too, on a data
# directory of its own; ARGS... are the mode.
run() {
  local prefix=$1
  shift
  mkdir -p "$work/run"
  (cd "$work/run" && HOME="$work/run" SDL_VIDEODRIVER=offscreen "$prefix/bin/catwalk-crown" "$@")
}

data="$work/data"
run "$work/prefix" --headless --autoplay 1 --data-dir "$data" > "$work/out.txt" 2>&1 ||
  { cat "$work/out.txt"; fail "the installed game did not play a level"; }
grep -q "GameSettings from \"$work/prefix/share/catwalk-crown/content/Resources/" "$data/log.txt" ||
  fail "the installed game did not read its installed content"
grep -qF "$source_dir" "$data/log.txt" "$work/out.txt" &&
  fail "the installed game read something from the source tree"

run "$work/prefix" --screenshot "$work/shot.png" --scene demo --at 1 --data-dir "$data" \
  > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; fail "the installed game drew no frame"; }
[ -s "$work/shot.png" ] || fail "no screenshot from the installed game"
grep -q "no font file" "$data/log.txt" && fail "the installed game found no font"

# A prefix that moved (a package unpacked elsewhere) finds its files beside the binary.
mv "$work/prefix" "$work/moved"
run "$work/moved" --headless --run-until-scene 1 --data-dir "$data" > "$work/out.txt" 2>&1 ||
  { cat "$work/out.txt"; fail "the moved installation did not start"; }
grep -q "GameSettings from \"$work/moved/share/catwalk-crown/content/" "$data/log.txt" ||
  fail "the moved installation did not read the content beside its binary"

rm -rf "$work/moved/share/catwalk-crown"
err=$(run "$work/moved" --headless --run-until-scene 1 --data-dir "$data" 2>&1 > /dev/null)
status=$?
[ "$status" -eq 1 ] || fail "an installation without content gave exit status $status, not 1"
[[ $err == *"the game's content and font are not in $work/moved/share/catwalk-crown"* ]] ||
  fail "an installation without content did not say where it looked: $err"

version=$(run "$work/moved" --version) || fail "--version failed"
commit=$(git -C "$source_dir" rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
[[ $version == "catwalk-crown "*" (commit $commit"* ]] ||
  fail "--version does not name the version and the commit $commit: $version"
echo "ok"
