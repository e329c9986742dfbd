#!/usr/bin/env bash
# Remakes every picture the game shows from the content (the UI art, reaction words, name tags
# and day pictures by tools/gen_ui_art.py; the contestants' faces by tools/gen_faces.py; item,
# model, effect, animation, topic and map cards by the game's own renderer, after the faces, which
# the model cards show), then the contact sheets to look at them all, under the build, and the
# screenshots the AppStream metainfo shows (desktop/screenshots/: a choosing round and the rating
# show of the first level).
#
# usage: tools/make_pictures.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
cmake --build "$build" --target catwalk-crown
python3 "$repo/tools/gen_ui_art.py"
python3 "$repo/tools/gen_faces.py"
SDL_VIDEODRIVER=offscreen "$build/catwalk-crown" --render-icons
SDL_VIDEODRIVER=offscreen "$build/catwalk-crown" --contact-sheets "$build/sheets"
SDL_VIDEODRIVER=offscreen "$build/catwalk-crown" --screenshot "$repo/desktop/screenshots/round.png" \
  --scene gameplay --at 40 --seed 1
SDL_VIDEODRIVER=offscreen "$build/catwalk-crown" --screenshot "$repo/desktop/screenshots/podium.png" \
  --scene gameplay --at 92 --seed 1
