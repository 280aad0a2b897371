#!/usr/bin/env bash
# The installed game: `cmake --install` into a scratch prefix puts every file in its place, and the
# installed binary, started from another folder, plays from the installed content and fonts (a
# broken scene in the installed copy is the one it names), not from the source tree; the .deb
# `make package` builds depends on Debian's packages and plays unpacked (where cpack and dpkg-deb exist).
#
#   tests/install/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
id=org.barragegame.Barrage

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/barrage share/barrage/content/settings.json share/barrage/fonts/OpenSans-Regular.ttf \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/192x192/apps/$id.png share/icons/hicolor/512x512/apps/$id.png; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
grep -qx 'Exec=barrage' "$prefix/share/applications/$id.desktop" || { echo "the menu entry does not start barrage"; fail=1; }
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
    { echo "AppStream metadata does not validate"; fail=1; }
else
  echo "appstreamcli missing: the AppStream metadata is not validated"
fi

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
"$prefix/bin/barrage" --headless --until 1 --data-dir "$scratch/data" --dump dump.json
python3 - dump.json <<'PY' || fail=1
import json, sys
d = json.load(open(sys.argv[1]))
assert d["frame"] == 60 and d["scene"] == "Gatling", (d["frame"], d["scene"])
assert any(o["path"] == "LevelController" for o in d["objects"]), "the level did not load"
PY

# A scene broken in the installed copy only: the installed game stops on it, naming that file.
echo '{' > "$prefix/share/barrage/content/scenes/Store.json"
status=0
"$prefix/bin/barrage" --headless --until 1 --data-dir "$scratch/data" 2>err.txt || status=$?
if [ "$status" != 2 ] || ! grep -q "$prefix/share/barrage/content/scenes/Store.json" err.txt; then
  echo "the installed game did not read its installed content (status $status):"; cat err.txt; fail=1
fi
# The .deb `make package` builds: its dependencies are Debian's package names, and its files,
# unpacked into a scratch root, play from another folder.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" -D CPACK_OUTPUT_FILE_PREFIX="$scratch/pkg" >/dev/null
  deb=$(ls "$scratch"/pkg/barrage_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in libsdl2-2.0-0 libbullet libfreetype6 libharfbuzz0b libpng16-16; do
    case "$depends" in *"$p"*) ;; *) echo "the .deb does not depend on $p: $depends"; fail=1 ;; esac
  done
  dpkg-deb -x "$deb" "$scratch/root"
  status=0
  "$scratch/root/usr/bin/barrage" --headless --until 1 --data-dir "$scratch/data-deb" --dump deb.json || status=$?
  if [ "$status" != 0 ] || ! python3 -c 'import json,sys; d=json.load(open("deb.json")); sys.exit(d["frame"] != 60 or d["scene"] != "Gatling")'; then
    echo "the game from the .deb did not play (status $status)"; fail=1
  fi
else
  echo "cpack or dpkg-deb missing: the .deb is not checked"
fi

[ "$fail" = 0 ] && echo "installed game: every file in place, plays from its own content; the .deb too"
exit "$fail"
