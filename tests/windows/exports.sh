#!/usr/bin/env bash
# Reads Ocuvex.dll's export and import tables with the cross toolchain's objdump -p:
#   exports.sh OBJDUMP Ocuvex.dll ocuvex.map
# exactly the names of the version script (undecorated: no leading underscore, no @n), only
# Windows' own DLLs imported (no C++ runtime, winpthreads or OpenCV beside it), no symbol table.
set -euo pipefail
objdump=$1 dll=$2 map=$3
table=$("$objdump" -p "$dll")
exports=$(echo "$table" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed 1d | grep -oE '\] [^ ]+$' \
  | cut -c3- | sort)
expected=$(grep -oE '^ +[A-Za-z]+;$' "$map" | tr -d ' ;' | sort)
if [ "$exports" != "$expected" ]; then
  echo "exports differ from $map:"
  diff <(echo "$expected") <(echo "$exports") || true
  exit 1
fi
echo "exports: $(echo "$exports" | wc -l) names, undecorated"
imports=$(echo "$table" | grep -oE 'DLL Name: .+' | cut -c11- | tr 'a-z' 'A-Z' | sort -u)
echo "imports: $(echo $imports)"
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLE32|OLEAUT32|COMDLG32|MSVCRT|SHELL32|COMCTL32|WS2_32)\.DLL$'
unexpected=$(echo "$imports" | grep -vE "$allowed" || true)
if [ -n "$unexpected" ]; then
  echo "imports beyond Windows' own DLLs: $unexpected"
  exit 1
fi
if "$objdump" -h "$dll" | grep -q '\.debug_'; then
  echo "the DLL carries debugging sections: not stripped"
  exit 1
fi
[ "$("$objdump" -t "$dll" | grep -c '^\[')" -eq 0 ] || { echo "the DLL carries a symbol table"; exit 1; }
echo "stripped: $(stat -c %s "$dll") bytes"
