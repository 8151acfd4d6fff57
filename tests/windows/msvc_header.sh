#!/usr/bin/env bash
# Compiles the public header as an MSVC host would, with clang in MSVC mode, as C and as C++ for
# 32-bit and 64-bit Windows: the __declspec(dllimport) and __cdecl spelling must be accepted, and
# every declaration must have C linkage and the cdecl convention.
#   msvc_header.sh include/ocuvex.h
set -euo pipefail
header=$1
clang=$(command -v clang || command -v clang-14 || true)
[ -n "$clang" ] || { echo "clang is not installed (scripts/build-windows installs it)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat > "$scratch/host.c" <<C
#include "$(basename "$header")"
/* cdecl and C linkage: a pointer of the declared type takes the export's address. */
typedef int32_t(__cdecl* CannyFn)(ImageHandle*, int32_t*, int32_t*, PixelType*, double, double);
static CannyFn canny_pointer = &canny;
int host_uses(void) { return canny_pointer != 0; }
C
cp "$scratch/host.c" "$scratch/host.cpp"
for target in i686-pc-windows-msvc x86_64-pc-windows-msvc; do
  for source in host.c host.cpp; do
    # Freestanding: clang's own stdint.h, no MSVC headers needed.
    "$clang" --target=$target -fsyntax-only -ffreestanding -Werror -Wall -I "$(dirname "$header")" \
      "$scratch/$source"
    echo "$target $source: ok"
  done
done
