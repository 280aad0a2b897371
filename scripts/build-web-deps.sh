#!/usr/bin/env bash
# Builds the libraries the WebAssembly build links, from Debian's source packages, with emcc:
# Bullet (collision, dynamics, linear math), FreeType, HarfBuzz and FriBidi, plus nlohmann-json's
# headers, into one prefix with pkg-config files.
#
#   scripts/build-web-deps.sh PREFIX
#
# The sources come through `apt-get source` with a sources list of our own (deb-src entries made
# from the machine's own apt sources), kept under PREFIX's parent folder: /etc/apt is not touched.
# A finished prefix holds a stamp naming what went into it; while the stamp matches, nothing is
# done again. The work happens in a scratch folder that becomes PREFIX only when all is built.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
jobs=${JOBS:-$(nproc)}

packages=(bullet freetype harfbuzz fribidi)
# Everything that decides the prefix's contents: this script and the compilers' versions.
# (sed, not head: head leaves early, and emcc dying of the broken pipe would fail the script.)
stamp_text="$(sha256sum "$0" | cut -c1-16) $(emcc --version 2>/dev/null | sed -n 1p)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp_text" ]; then
  exit 0
fi

for tool in emcc em++ emar apt-get dpkg-source pkg-config; do
  command -v "$tool" >/dev/null || { echo "build-web-deps: $tool is missing (scripts/install-deps.sh --web)" >&2; exit 1; }
done

cache=$(dirname "$prefix")/web-sources
work=$(mktemp -d "${prefix%/}.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- the sources, through apt with a sources list of our own ---
fetch_sources() {
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$cache/src"
  # deb-src lines for the Debian archives the machine already installs from.
  local targets
  targets=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 2>/dev/null | sort -u)
  if [ -z "$targets" ]; then
    echo "build-web-deps: apt knows no package archives; run apt-get update first" >&2
    exit 1
  fi
  while read -r uri release component; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $release $component"
  done <<< "$targets" > "$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Get::Download-Only=false"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  quietly apt-get "${opts[@]}" -q update
  for p in "${packages[@]}"; do
    if ! ls -d "$cache/src/$p"-*/ >/dev/null 2>&1; then
      (cd "$cache/src" && quietly apt-get "${opts[@]}" -q source "$p")
    fi
  done
}

src_of() { ls -d "$cache/src/$1"-*/ | sed -n 1p; }

# Runs a step with its output in a log, shown only when the step fails.
quietly() {
  local log="$work/step.log"
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "build-web-deps: failed: $*" >&2; return 1; }
}

# Compiler flags of every library: the same float arithmetic as the game (no fused multiply-adds,
# no compile-time folding of the elementary functions, which the engine defines itself).
math_flags=(-ffp-contract=off)
for f in sin cos tan asin acos atan atan2 exp exp2 log log2 pow hypot sincos; do
  math_flags+=(-fno-builtin-$f -fno-builtin-${f}f)
done
cflags=(-O3 -w "${math_flags[@]}")

# Compiles the given sources in parallel into objects under $1, then archives them into $2.
compile_archive() {
  local objdir=$1 archive=$2 compiler=$3
  shift 3
  local flags=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local sources=("$@")
  mkdir -p "$objdir"
  local objs=()
  local source o
  for source in "${sources[@]}"; do
    o="$objdir/$(basename "$source").o"
    rm -f "$o"
    "$compiler" "${flags[@]}" -c "$source" -o "$o" &
    objs+=("$o")
    while [ "$(jobs -r | wc -l)" -ge "$jobs" ]; do wait -n; done
  done
  wait
  for o in "${objs[@]}"; do
    [ -f "$o" ] || { echo "build-web-deps: compiling $(basename "$o" .o) failed" >&2; exit 1; }
  done
  emar rcs "$archive" "${objs[@]}"
}

build_bullet() {
  local s
  s=$(src_of bullet)
  mkdir -p "$work/include/bullet" "$work/lib"
  # The unity sources of each library; SoftBody is not used by the game.
  compile_archive "$work/obj/bullet" "$work/lib/libBullet.a" em++ "${cflags[@]}" -I"$s/src" -- \
    "$s/src/btLinearMathAll.cpp" "$s/src/btBulletCollisionAll.cpp" "$s/src/btBulletDynamicsAll.cpp"
  (cd "$s/src" && find . \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$work/include/bullet" \;)
  cat > "$work/lib/pkgconfig/bullet.pc" <<EOF
prefix=$prefix
Name: bullet
Description: Bullet physics (collision, dynamics, linear math), built with emcc
Version: $(basename "$s" | sed 's/^bullet-//')
Cflags: -I\${prefix}/include/bullet
Libs: -L\${prefix}/lib -lBullet
EOF
}

build_freetype() {
  local s
  s=$(src_of freetype)
  # Release builds at -O3; an -O3 in the plain flags would fail the configure checks' links.
  quietly emcmake cmake -S "$s" -B "$work/build/freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="${math_flags[*]}" -DCMAKE_INSTALL_PREFIX="$work" -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  quietly cmake --build "$work/build/freetype" -j "$jobs"
  quietly cmake --install "$work/build/freetype"
  sed -i "s|^prefix=.*|prefix=$prefix|" "$work/lib/pkgconfig/freetype2.pc"
}

build_harfbuzz() {
  local s
  s=$(src_of harfbuzz)
  # One translation unit holds the whole library; Unicode data from its own tables.
  compile_archive "$work/obj/harfbuzz" "$work/lib/libharfbuzz.a" em++ "${cflags[@]}" -fno-exceptions \
    -fno-rtti -DHB_NO_MT -DHAVE_ROUND -- "$s/src/harfbuzz.cc"
  mkdir -p "$work/include/harfbuzz"
  cp "$s"/src/hb.h "$s"/src/hb-*.h "$work/include/harfbuzz/"
  rm -f "$work"/include/harfbuzz/hb-*-private.h
  cat > "$work/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$prefix
Name: harfbuzz
Description: HarfBuzz text shaping, built with emcc
Version: $(basename "$s" | sed 's/^harfbuzz-//')
Cflags: -I\${prefix}/include/harfbuzz
Libs: -L\${prefix}/lib -lharfbuzz
EOF
}

build_fribidi() {
  local s
  s=$(src_of fribidi)
  # Its configure script does not run under emconfigure; the library is plain C with generated
  # tables in the source package, so its files are compiled directly with a small config.
  local gen="$work/build/fribidi"
  mkdir -p "$gen" "$work/include/fribidi"
  local version
  version=$(basename "$s" | sed 's/^fribidi-//')
  cat > "$gen/config.h" <<'EOF'
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_MEMORY_H 1
#define HAVE_STRINGIZE 1
#define STDC_HEADERS 1
EOF
  sed -e "s/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//" \
      -e "s/@FRIBIDI_VERSION@/$version/; s/@FRIBIDI_MAJOR_VERSION@/${version%%.*}/" \
      -e "s/@FRIBIDI_MINOR_VERSION@/$(echo "$version" | cut -d. -f2)/" \
      -e "s/@FRIBIDI_MICRO_VERSION@/$(echo "$version" | cut -d. -f3 | sed 's/[^0-9].*//')/" \
      -e "s/@FRIBIDI_INTERFACE_VERSION@/4/; s/@SIZEOF_INT@/4/; s/@FRIBIDI_USE_GLIB@/0/" \
      -e "s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//" \
      "$s/lib/fribidi-config.h.in" > "$gen/fribidi-config.h"
  compile_archive "$work/obj/fribidi" "$work/lib/libfribidi.a" emcc "${cflags[@]}" -DHAVE_CONFIG_H \
    -DFRIBIDI_BUILD -I"$gen" -I"$s/lib" -I"$s/gen.tab" -- "$s"/lib/*.c
  cp "$s"/lib/fribidi*.h "$gen/fribidi-config.h" "$work/include/fribidi/"

  cat > "$work/lib/pkgconfig/fribidi.pc" <<EOF
prefix=$prefix
Name: fribidi
Description: GNU FriBidi, built with emcc
Version: $version
Cflags: -I\${prefix}/include/fribidi
Libs: -L\${prefix}/lib -lfribidi
EOF
}

copy_json() {
  # Its CMake package points at /usr/include, which would put the host's C headers first.
  mkdir -p "$work/include"
  cp -r /usr/include/nlohmann "$work/include/"
}

fetch_sources
mkdir -p "$work/lib/pkgconfig"
echo "Building Bullet, FreeType, HarfBuzz and FriBidi with emcc (once; kept in $prefix)"
build_bullet
build_freetype
build_harfbuzz
build_fribidi
copy_json
rm -rf "$work/obj" "$work/build"
# The unpacked sources are not needed again; the downloaded packages stay for a rebuild.
find "$cache/src" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
echo "$stamp_text" > "$work/stamp"
rm -rf "$prefix"
mv "$work" "$prefix"
trap - EXIT
