#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, then builds the smallest host against that tree
# twice, once through its CMake package and once through pkg-config, and runs both programs.
#   minimal_host.sh BUILD_DIR EXAMPLE_DIR C_COMPILER
set -euo pipefail
build=$1
example=$2
compiler=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" || {
  cat "$scratch/install.log"
  exit 1
}
for file in include/ocuvex.h; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
# The installed header carries the project's version.
grep -q '^#define OCUVEX_VERSION_STRING "[0-9]*\.[0-9]*\.[0-9]*"' "$prefix/include/ocuvex.h" || {
  echo "the installed header has no OCUVEX_VERSION_STRING"
  exit 1
}
libdir=$(dirname "$(find "$prefix" -name 'libocuvex.so' -print -quit)")
[ -n "$libdir" ] && [ "$libdir" != . ] || { echo "not installed: libocuvex.so"; exit 1; }
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

echo "== CMake: find_package(ocuvex), target ocuvex::ocuvex"
cmake -S "$example" -B "$scratch/cmake" -DCMAKE_C_COMPILER="$compiler" \
  -DCMAKE_PREFIX_PATH="$prefix" > "$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log"
  exit 1
}
cmake --build "$scratch/cmake"
"$scratch/cmake/minimal"

echo "== pkg-config: ocuvex.pc"
export PKG_CONFIG_PATH=$libdir/pkgconfig
flags=$(pkg-config --cflags --libs ocuvex)
echo "pkg-config --cflags --libs ocuvex: $flags"
# shellcheck disable=SC2086 # the flags are words of their own
"$compiler" -std=c99 -Wall -Wextra -Werror "$example/minimal.c" $flags -o "$scratch/minimal"
"$scratch/minimal"
