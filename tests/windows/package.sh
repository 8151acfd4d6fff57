#!/usr/bin/env bash
# Opens the Windows package and checks it: the files, the DLL of each folder for its architecture,
# and hosts linked with each import library (MSVC's through clang in MSVC mode and lld-link, and
# MinGW's) that call the DLL under Wine.
#   package.sh dist/ocuvex-<version>-windows.zip SOURCE_DIR
set -euo pipefail
zip=$1 root=$2
name=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

# The package is named for the header's version, which its hosts compile against.
version=$(sed -n 's/^#define OCUVEX_VERSION_STRING "\([0-9.]*\)"$/\1/p' "$root/include/ocuvex.h")
[ "$name" = "ocuvex-$version-windows" ] || fail "$name is not named for version ${version:-(none)}"

expected="$name/README.md
$name/docs/reference.md
$name/include/ocuvex.h
$name/licences/MinGW-w64-runtime.txt
$name/licences/OpenCV.txt
$name/licences/ZBar.txt
$name/licences/libdmtx.txt
$name/licences/libjpeg-turbo.txt
$name/licences/libpng.txt
$name/licences/libqrencode.txt
$name/licences/zlib.txt
$name/win32/Ocuvex.def
$name/win32/Ocuvex.dll
$name/win32/Ocuvex.lib
$name/win32/libOcuvex.dll.a
$name/win64/Ocuvex.def
$name/win64/Ocuvex.dll
$name/win64/Ocuvex.lib
$name/win64/libOcuvex.dll.a"
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$listed" = "$expected" ] || { diff <(echo "$expected") <(echo "$listed") || true; fail "unexpected contents"; }
unzip -q "$zip" -d "$scratch"
package=$scratch/$name
cmp -s "$package/include/ocuvex.h" "$root/include/ocuvex.h" || fail "the header differs from the source"
# The LGPL libraries linked in statically: their licence, and the line that lets anyone relink them.
for library in ZBar libqrencode; do
  notice=$package/licences/$library.txt
  grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$notice" || fail "$library.txt holds no LGPL text"
  tr '\n' ' ' < "$notice" | grep -q "sources and build scripts.*let anyone rebuild.*relink Ocuvex.dll" \
    || fail "$library.txt does not say that anyone may relink the library"
done
grep -q "Redistribution and use in source and binary forms" "$package/licences/libdmtx.txt" \
  || fail "libdmtx.txt holds no licence"
exports=$(grep -cE '^ +[A-Za-z]+;$' "$root/src/ocuvex.map")
[ "$(grep -c '^    [A-Za-z]*$' "$package/win32/Ocuvex.def")" -eq "$exports" ] \
  || fail "Ocuvex.def lists not the $exports exports of src/ocuvex.map"

cat > "$scratch/host.c" <<'C'
/* Calls the DLL through an import library: allocate, Canny, free; the status is the exit code. */
#include "ocuvex.h"
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
#if defined(_MSC_VER)
int _fltused = 0; /* what MSVC's C runtime defines for code that uses floating point */
#endif
static int run(void) {
  ImageHandle handle = 0;
  int32_t width = 64, height = 48;
  PixelType type = 0;
  int status = allocateMemory(&handle, &width, &height, &type);
  if (status == 0) status = canny(&handle, &width, &height, &type, 50.0, 150.0);
  if (status == 0) status = freeMemory(&handle);
  if (status == 0 && handle != 0) status = 100;
  return status;
}
void __stdcall host_entry(void) { ExitProcess((unsigned)run()); }
int main(void) { return run(); }
C
wine_run=$root/scripts/wine-run
for pair in win32:i686:pei-i386 win64:x86_64:pei-x86-64; do
  folder=${pair%%:*} rest=${pair#*:}
  arch=${rest%%:*} format=${rest#*:}
  dir=$package/$folder
  "$arch-w64-mingw32-objdump" -f "$dir/Ocuvex.dll" | grep -q "file format $format" \
    || fail "$folder/Ocuvex.dll is not $format"
  # MSVC: clang in MSVC mode compiles, lld-link links against Ocuvex.lib (Windows' own kernel32
  # through MinGW's import library; no C runtime needed).
  out=$scratch/$folder-msvc
  mkdir -p "$out"
  clang --target="$arch-pc-windows-msvc" -ffreestanding -O1 -I "$package/include" \
    -c "$scratch/host.c" -o "$out/host.obj"
  # -safeseh:no: MinGW's kernel32 import library carries no SEH tables.
  lld-link -nologo -entry:host_entry -subsystem:console -nodefaultlib -safeseh:no \
    -out:"$out/host.exe" \
    "$out/host.obj" "$dir/Ocuvex.lib" "/usr/$arch-w64-mingw32/lib/libkernel32.a"
  cp "$dir/Ocuvex.dll" "$out/"
  OCUVEX_LOG=off "$wine_run" "$out/host.exe" || fail "$folder: the host linked with Ocuvex.lib failed ($?)"
  # MinGW: the GNU import library.
  out=$scratch/$folder-mingw
  mkdir -p "$out"
  "$arch-w64-mingw32-gcc" -I "$package/include" "$scratch/host.c" "$dir/libOcuvex.dll.a" \
    -o "$out/host.exe"
  cp "$dir/Ocuvex.dll" "$out/"
  OCUVEX_LOG=off "$wine_run" "$out/host.exe" || fail "$folder: the host linked with libOcuvex.dll.a failed ($?)"
  echo "package: $folder: $format DLL, hosts linked with Ocuvex.lib and libOcuvex.dll.a ran"
done
echo "package: $zip checked"
