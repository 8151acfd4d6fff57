#!/usr/bin/env bash
# Opens the Windows package and checks it: the files (the notices generically: every one the
# dependencies keep), every link of its documents, the DLL of each folder for its architecture,
# hosts linked with each import library (MSVC's through clang in MSVC mode and lld-link, and
# MinGW's) that call the DLL under Wine, the README's MinGW lines run as written (gcc being the
# cross compiler of the folder's architecture) and its cl lines compiled by clang-cl, the CMake
# package found by a MinGW project of each architecture, and the README's C# program compiled
# against the package's binding and run under Mono.
#   package.sh dist/ocuvex-<version>-windows.zip SOURCE_DIR
set -euo pipefail
zip=$1 root=$2
# One Wine session for every program of the check.
if [ -z "${OCUVEX_PACKAGE_SESSION:-}" ]; then
  OCUVEX_PACKAGE_SESSION=1 exec bash "$root/scripts/wine-session" --no-display bash "$0" "$@"
fi
name=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

# The package is named for the header's version, which its hosts compile against.
version=$(sed -n 's/^#define OCUVEX_VERSION_STRING "\([0-9.]*\)"$/\1/p' "$root/include/ocuvex.h")
[ "$name" = "ocuvex-$version-windows" ] || fail "$name is not named for version ${version:-(none)}"

expected=$( (
  for file in README.md LICENSE.txt docs/reference.md include/ocuvex.h \
      cmake/ocuvexConfig.cmake cmake/ocuvexConfigVersion.cmake \
      dotnet/Ocuvex.Net.dll dotnet/Ocuvex.Net.xml \
      examples/minimal/minimal.c examples/minimal/CMakeLists.txt examples/runtime/runtime.c \
      licences/zlib.txt licences/MinGW-w64-runtime.txt licences/tesseract-ocr-eng.txt; do
    echo "$name/$file"
  done
  (cd "$root" && find examples/data -type f) | sed "s|^|$name/|"
  for arch in i686 x86_64; do
    for file in "$(cat "$root/build/windows-$arch/dependencies")"/licences/*; do
      echo "$name/licences/$(basename "$file")"
    done
  done
  for folder in win32 win64; do
    for file in Ocuvex.def Ocuvex.dll Ocuvex.lib libOcuvex.dll.a; do echo "$name/$folder/$file"; done
  done) | LC_ALL=C sort -u)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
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
# Tesseract (and its English data) under the Apache licence, Leptonica under its own.
for notice in Tesseract tesseract-ocr-eng; do
  grep -q "Apache License" "$package/licences/$notice.txt" || fail "$notice.txt holds no Apache licence"
done
grep -q "Leptonica" "$package/licences/Leptonica.txt" || fail "Leptonica.txt holds no licence"
cmp -s "$package/LICENSE.txt" "$root/LICENSE" || fail "LICENSE.txt is not the project's LICENSE"
grep -q '^set(PACKAGE_VERSION "'"$version"'")$' "$package/cmake/ocuvexConfigVersion.cmake" \
  || fail "the CMake package's version is not $version"
exports=$(grep -cE '^ +[A-Za-z]+;$' "$root/src/ocuvex.map")
[ "$(grep -c '^    [A-Za-z]*$' "$package/win32/Ocuvex.def")" -eq "$exports" ] \
  || fail "Ocuvex.def lists not the $exports exports of src/ocuvex.map"

# Every link of the package's documents names a file in the package (and a heading of it where
# it names one).
/usr/bin/python3 - "$package" <<'PY'
import os, re, sys
package = sys.argv[1]

def anchors(path):
    with open(path, encoding="utf-8") as f:
        headings = re.findall(r"^#+\s+(.*)$", f.read(), re.M)
    slug = lambda h: re.sub(r"[^\w\- ]", "", h.strip().lower().replace("`", "")).replace(" ", "-")
    return {slug(h) for h in headings}

broken = []
for document in ("README.md", "docs/reference.md"):
    path = os.path.join(package, document)
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            broken.append("%s: %s (outside the package)" % (document, target))
            continue
        file, _, anchor = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not resolved.startswith(package + os.sep) or not os.path.exists(resolved):
            broken.append("%s: %s" % (document, target))
        elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
            broken.append("%s: %s (no such heading)" % (document, target))
if broken:
    sys.exit("package: links that name nothing in the package:\n  " + "\n  ".join(broken))
print("package: every link of README.md and docs/reference.md names a file of the package")
PY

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

# A host built from the package alone reads a text with the English data the DLL carries (no
# tessdata folder beside it, none named by OCUVEX_TESSDATA).
cat > "$scratch/text_host.c" <<'C'
/* Draws a lot number on a grey label with drawText, reads it back with readText and prints it. */
#include <stdio.h>
#include <string.h>
#include "ocuvex.h"
int main(void) {
  static unsigned char paper[80 * 360];
  ImageHandle label = 0;
  int32_t width = 360, height = 80, count = 0;
  PixelType type = 0;
  const double ink[3] = {25, 25, 25};
  char words[4 * 32];
  double boxes[4 * 4], confidences[4];
  int status;
  memset(paper, 230, sizeof paper);
  status = setValues(&label, &width, &height, &type, paper);
  if (status == 0) status = drawText(&label, &width, &height, &type, "LOT 24117A", 20, 55, 1.2, ink, 2);
  if (status == 0)
    status = readText(&label, &width, &height, &type, NULL, NULL, OCUVEX_LAYOUT_BLOCK, 4, 32, words,
                      boxes, confidences, &count);
  if (status != 0) return status;
  printf("text:");
  for (int32_t i = 0; i < count && i < 4; ++i) printf(" %s", words + 32 * i);
  printf("\n");
  return freeMemory(&label);
}
C
for pair in win32:i686 win64:x86_64; do
  folder=${pair%%:*} arch=${pair#*:}
  out=$scratch/$folder-text
  mkdir -p "$out"
  "$arch-w64-mingw32-gcc" -Werror -I "$package/include" "$scratch/text_host.c" "$package/$folder/libOcuvex.dll.a" \
    -o "$out/text_host.exe"
  cp "$package/$folder/Ocuvex.dll" "$out/"
  read_back=$(cd "$out" && env -u OCUVEX_TESSDATA OCUVEX_LOG=off "$wine_run" ./text_host.exe) \
    || fail "$folder: the text host failed ($?)"
  [ "$(echo "$read_back" | tr -d '\r')" = "text: LOT 24117A" ] || fail "$folder: the text host read: $read_back"
  echo "package: $folder: a host of the package read \"LOT 24117A\" with the DLL's own English"
done

# The README's build lines, run as written from a copy of the package: its indented command lines.
readme_lines() { awk '/^ *```/ { fenced = !fenced; next } !fenced && /^    [^ ]/ { sub(/^    /, ""); print }' "$package/README.md"; }
mingw_lines=$(readme_lines | grep -E '^(gcc|cp|\./)' || true)
msvc_lines=$(readme_lines | grep -E '^(cl|link|copy|[a-z]+\.exe)( |$)' | grep -v '^csc\|Edges' || true)
[ "$(echo "$mingw_lines" | grep -c '^gcc ')" -ge 2 ] || fail "the README gives no MinGW build lines"
[ "$(echo "$msvc_lines" | grep -c '^cl ')" -ge 2 ] && echo "$msvc_lines" | grep -q '^link ' \
  || fail "the README gives no cl and link lines"
declare -A edges
for pair in win32:i686 win64:x86_64; do
  folder=${pair%%:*} arch=${pair#*:}
  work=$scratch/readme-$folder
  cp -r "$package" "$work"
  # MinGW: gcc is the cross compiler of the folder's architecture, warnings are errors, Wine runs
  # the programs (wine-run's path quoted for the shell: the checkout's may have spaces).
  while IFS= read -r line; do
    command=$(echo "$line" | sed -e "s|win64/|$folder/|g" \
      -e "s|^gcc |$arch-w64-mingw32-gcc -Werror |" -e "s|^\./|'$root/scripts/wine-run' ./|")
    output=$(cd "$work" && bash -c "$command" 2>&1) || fail "$folder: '$line' failed: $output"
    case $line in
      ./minimal.exe*) echo "$output" | grep -q '^minimal: 768 of 3072 pixels lie between 100 and 255 (expected 768)' \
        || fail "$folder: minimal printed: $output" ;;
      ./runtime.exe*) edges[$folder]=$(echo "$output" | sed -n 's/^runtime: .*: 512 x 480, \([0-9]*\) of 245760 pixels are edges\r\?$/\1/p')
        [ -n "${edges[$folder]}" ] || fail "$folder: runtime printed: $output" ;;
    esac
  done <<< "$mingw_lines"
  echo "package: $folder: the README's MinGW lines built and ran minimal.exe and runtime.exe (${edges[$folder]} edge pixels)"

  # CMake: a MinGW project of this architecture finds the package and links the right import
  # library.
  cat > "$scratch/$arch.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
CMAKE
  cmake -S "$package/examples/minimal" -B "$scratch/cmake-$folder" \
    -DCMAKE_TOOLCHAIN_FILE="$scratch/$arch.cmake" -DCMAKE_PREFIX_PATH="$package" \
    > "$scratch/cmake-$folder.log" 2>&1 && cmake --build "$scratch/cmake-$folder" >> "$scratch/cmake-$folder.log" 2>&1 \
    || { cat "$scratch/cmake-$folder.log"; fail "$folder: the CMake project did not build"; }
  cp "$package/$folder/Ocuvex.dll" "$scratch/cmake-$folder/"
  OCUVEX_LOG=off "$wine_run" "$scratch/cmake-$folder/minimal.exe" > /dev/null \
    || fail "$folder: the CMake-built minimal.exe failed"
  echo "package: $folder: find_package(ocuvex) gave ocuvex::ocuvex; the CMake-built minimal.exe ran"
done
[ "${edges[win32]}" = "${edges[win64]}" ] || fail "the two DLLs found ${edges[win32]} and ${edges[win64]} edge pixels"

# MSVC: each cl line compiled by clang-cl for 64 bits (MinGW's headers stand in for the Windows
# SDK's and MSVC's C runtime, which are not here: the C runtime's objects are not either, so the
# link line is checked by what it needs: every export the objects import is in Ocuvex.lib).
work=$scratch/readme-msvc
cp -r "$package" "$work"
while IFS= read -r line; do
  case $line in
    cl\ *)
      command=$(echo "$line" | sed -e 's|\\|/|g' -e 's|^cl |clang-cl-14 --target=x86_64-pc-windows-msvc /clang:-fgnuc-version=4.2.1 /imsvc /usr/share/mingw-w64/include /WX |')
      # Compile only: the program's name is the link's.
      case $command in *" /c "*) ;; *) command="$(echo "$command" | sed 's| /Fe:[^ ]*||') /c" ;; esac
      output=$(cd "$work" && bash -c "$command" 2>&1) || fail "'$line' failed: $output" ;;
  esac
done <<< "$msvc_lines"
defined=$(llvm-nm "$work/win64/Ocuvex.lib" 2> /dev/null | awk '$2 == "T" || $2 == "D" || $2 == "R" || $2 == "I" { print $3 }' | sort -u)
names=$(grep -oE '^ +[A-Za-z]+;$' "$root/src/ocuvex.map" | tr -d ' ;' | sed 's/^/__imp_/')
imported() { llvm-nm -u "$1" | awk '{ print $NF }' | grep -xF "$names" || true; }
[ -n "$(imported "$work/minimal.obj")" ] || fail "minimal.obj imports no export"
for symbol in $(imported "$work/minimal.obj"); do
  echo "$defined" | grep -qxF "$symbol" || fail "minimal.obj imports $symbol, which win64/Ocuvex.lib lacks"
done
# The run-time host names no export at link time: it resolves them all.
[ -z "$(imported "$work/runtime.obj")" ] || fail "runtime.obj imports exports: $(imported "$work/runtime.obj")"
echo "package: the README's cl lines compiled (clang-cl); Ocuvex.lib has every export minimal.obj imports"

# C#: the README's program against the package's binding, under Mono with the Linux library.
library=$root/build/release/libocuvex.so
[ -s "$library" ] || fail "$library is missing (scripts/build build/release)"
mkdir -p "$scratch/csharp"
awk '/^```csharp/ { inside = 1; next } inside && /^```/ { inside = 0 } inside' "$package/README.md" \
  > "$scratch/csharp/Edges.cs"
grep -q 'using Ocuvex;' "$scratch/csharp/Edges.cs" || fail "the README's C# program does not use the binding"
mcs -nologo -r:"$package/dotnet/Ocuvex.Net.dll" -out:"$scratch/csharp/Edges.exe" "$scratch/csharp/Edges.cs"
cp "$package/dotnet/Ocuvex.Net.dll" "$scratch/csharp/"
output=$(cd "$scratch/csharp" && OCUVEX_LOG=off LD_LIBRARY_PATH="$(dirname "$library")" \
  mono Edges.exe "$package/examples/data/fruits.jpg") || fail "the C# program failed: $output"
[ "$output" = "512 x 480: ${edges[win64]} of 245760 pixels are edges" ] \
  || fail "the C# program printed '$output', the Windows hosts found ${edges[win64]} edge pixels"
echo "package: the README's C# program, built against dotnet/Ocuvex.Net.dll, found the same edges under Mono"
echo "package: $zip checked"
