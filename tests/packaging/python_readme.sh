#!/usr/bin/env bash
# python/README's commands as a newcomer runs them: in a fresh copy of the project (its tracked
# files), from its root, after the build line the README gives (here: this build's library in the
# copy's build/release). Every command line of python/README runs as written, and its Python
# examples, in order, in one interpreter; then the Python one-liner of the project's README.
#   python_readme.sh SOURCE_DIR LIBRARY_DIR
set -euo pipefail
root=$1 library_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ocuvex-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
copy=$scratch/project
mkdir -p "$copy"
if git -C "$root" ls-files -z > "$scratch/files" 2> /dev/null && [ -s "$scratch/files" ]; then
  (cd "$root" && xargs -0 cp --parents -t "$copy" < "$scratch/files" 2> /dev/null) || {
    # A file listed but deleted in the working tree: copy what exists.
    (cd "$root" && while IFS= read -r -d '' f; do [ -e "$f" ] && cp --parents "$f" "$copy"; done < "$scratch/files")
  }
else
  tar -C "$root" --exclude='./build*' --exclude=./dist --exclude=./.git --exclude=__pycache__ \
    --exclude='*.egg-info' -cf - . | tar -C "$copy" -xf -
fi
mkdir -p "$copy/build"
ln -s "$library_dir" "$copy/build/release"
export TMPDIR=$scratch PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1
unset OCUVEX_LIBRARY PYTHONPATH

readme=$copy/python/README.md
build_line='bash scripts/build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo'
grep -qxF "    $build_line" "$readme" || { echo "python_readme: no build line '$build_line'" >&2; exit 1; }

# Command lines: the indented blocks outside fenced code (four spaces, not a list's text).
commands() {
  awk '/^ *```/ { fenced = !fenced; next }
       !fenced && /^    [^ -]/ && previous ~ /^ *$|^    / { sub(/^    /, ""); print; previous = "    "; next }
       { previous = $0 }' "$1"
}
cd "$copy"
count=0
while IFS= read -r command; do
  [ "$command" = "$build_line" ] && continue
  echo "python_readme: \$ $command"
  bash -c "$command" < /dev/null || { echo "python_readme: FAILED: $command" >&2; exit 1; }
  count=$((count + 1))
done < <(commands "$readme")
[ "$count" -ge 1 ] || { echo "python_readme: no command found in python/README.md" >&2; exit 1; }

# The Python examples, in the order they come, in one interpreter.
awk '/^ *```python/ { inside = 1; match($0, /^ */); indent = RLENGTH; next }
     inside && /^ *```/ { inside = 0; next }
     inside { print substr($0, indent + 1) }' "$readme" > "$scratch/examples.py"
[ -s "$scratch/examples.py" ] || { echo "python_readme: no Python example" >&2; exit 1; }
echo "python_readme: the examples ($(wc -l < "$scratch/examples.py") lines)"
/usr/bin/python3 "$scratch/examples.py"

# The project's README: its Python section's command.
awk '/^## / { section = $0 } section == "## Python" && /^    / { print }' "$copy/README.md" \
  | sed 's/^    //' | grep -vxF "$build_line" > "$scratch/one-liner.sh" || true
[ -s "$scratch/one-liner.sh" ] || { echo "python_readme: README.md's Python section has no command" >&2; exit 1; }
echo "python_readme: README.md: $(head -1 "$scratch/one-liner.sh")"
bash "$scratch/one-liner.sh"
echo "python_readme: every command ran"
