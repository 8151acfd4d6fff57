#!/usr/bin/env bash
# Extracts every C program of the reference's "Recipes" section, compiles it against the built
# library and runs it in a scratch folder holding the bundled example data.
#   recipes.sh SOURCE_DIR LIBRARY C_COMPILER [EXTRA_FLAGS (;-separated)]
set -euo pipefail
source_dir=$1
library=$2
compiler=$3
IFS=';' read -r -a extra <<< "${4:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
libdir=$(dirname "$library")

# One file per ```c block after the "## Recipes" heading, named after the recipe's heading.
awk -v out="$scratch" '
  /^## Recipes/ { inside = 1; next }
  /^## / { inside = 0 }
  inside && /^#### / { name = tolower(substr($0, 6)); gsub(/[^a-z0-9]+/, "_", name) }
  inside && /^```c$/ { file = out "/" name ".c"; code = 1; count++; next }
  code && /^```$/ { code = 0; close(file); next }
  code { print > file }
  END { if (count == 0) exit 1 }
' "$source_dir/docs/reference.md" || { echo "no recipe found"; exit 1; }

cp "$source_dir/examples/data/fruits.jpg" "$source_dir/examples/data/plate.jpg" \
  "$source_dir/examples/data/plate-reference.jpg" "$scratch/"
cp -r "$source_dir/examples/data/chessboard" "$scratch/"
failures=0
for recipe in "$scratch"/*.c; do
  name=$(basename "$recipe" .c)
  echo "== $name"
  "$compiler" -std=c99 -Wall -Wextra -Werror "${extra[@]}" -I"$source_dir/include" "$recipe" \
    "$library" -Wl,-rpath,"$libdir" -ldl -lm -o "$scratch/$name" || { failures=$((failures + 1)); continue; }
  if ! (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$libdir" \
      "./$name" > "$scratch/$name.out"); then
    cat "$scratch/$name.out"
    echo "FAILED: $name"
    failures=$((failures + 1))
    continue
  fi
  tail -n 3 "$scratch/$name.out"
  # A recipe that switches the console off must leave no library line on standard output.
  if grep -q 'setenv("OCUVEX_LOG"' "$recipe" && grep -q 'pointer to read from' "$scratch/$name.out"; then
    echo "FAILED: $name wrote library lines although it set OCUVEX_LOG=off"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures recipe(s) failed"; exit 1; }
echo "every recipe compiled and ran"
