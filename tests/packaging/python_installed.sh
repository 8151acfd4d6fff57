#!/usr/bin/env bash
# The binding as a user installs it: the pure wheel of scripts/package-python, installed with
# pip --no-index into a fresh venv (numpy, pytest and cv2 are Debian's, seen through the system's
# site-packages), and the library installed from the build tree, found through the loader's path.
# The binding's whole suite then runs against the installed package.
#   python_installed.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root=$1 build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ocuvex-wheel-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1

bash "$root/scripts/package-python" --linux "$scratch/dist"
cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" || {
  cat "$scratch/install.log"
  exit 1
}
libdir=$(dirname "$(find "$scratch/prefix" -name 'libocuvex.so' -print -quit)")
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
unset OCUVEX_LIBRARY
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/python" -m pip install -q --no-index "$scratch"/dist/ocuvex-*.whl
installed=$("$scratch/venv/bin/python" -c 'import ocuvex, os; print(os.path.dirname(ocuvex.__file__))' 2>&1) || true
case $installed in
  "$scratch"/venv/lib/*/site-packages/ocuvex) ;;
  *) echo "python_installed: the venv does not import the installed package: $installed" >&2; exit 1 ;;
esac
cd "$scratch"
OCUVEX_TEST_INSTALLED=1 "$scratch/venv/bin/python" -m pytest -q -p no:cacheprovider --basetemp="$scratch/pytest" \
  "$root/python/tests"
