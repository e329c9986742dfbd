#!/usr/bin/env bash
# The files a desktop reads: usage: desktop_files_test.sh WHAT SOURCE_DIR BUILD_DIR, WHAT one of
#   entry     desktop-file-validate accepts the menu entry, which names the icon and the binary
#   appstream appstreamcli validate --no-net accepts the metainfo, whose newest release is the
#             project's version and which names the menu entry
#   icons     the icon is a PNG of its folder's size at 48, 128, 256 and 512 px
# A check whose tool is not installed is skipped (77); ./run-tests installs them.
set -u
what="$1"
source_dir="$2"
build="$3"
fail() { echo "FAIL: $*"; exit 1; }
need() { command -v "$1" > /dev/null || { echo "SKIP: $1 is not installed"; exit 77; }; }
id=io.github.catwalkcrown.CatwalkCrown
entry="$source_dir/desktop/$id.desktop"
metainfo="$build/desktop/$id.metainfo.xml"

case $what in
  entry)
    need desktop-file-validate
    desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
    grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon $id"
    grep -qx "Exec=catwalk-crown" "$entry" || fail "the entry does not start catwalk-crown"
    grep -qx "Categories=Game;" "$entry" || fail "the entry is not in the Game category"
    ;;
  appstream)
    need appstreamcli
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
    version=$(sed -n 's/^project(CatwalkCrown VERSION \([0-9.]*\).*/\1/p' \
      "$source_dir/CMakeLists.txt")
    newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
    [ "$newest" = "<release version=\"$version\"" ] ||
      fail "the newest release is $newest, not the project's version $version"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
      fail "the metainfo does not name the menu entry"
    [ "$(grep -c '<screenshot' "$metainfo")" -ge 2 ] || fail "the metainfo shows no screenshots"
    ;;
  icons)
    for size in 48 128 256 512; do
      icon="$source_dir/desktop/icons/$size/$id.png"
      [ -f "$icon" ] || fail "no icon at $size px ($icon)"
      # The PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
      signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
      [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
      read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
      [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "$icon is $width x $height, not $size x $size"
    done
    ;;
  *)
    fail "unknown check $what"
    ;;
esac
echo "ok"
