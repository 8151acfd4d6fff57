#!/usr/bin/env bash
# Ocuvex.dll carries OpenCV's AVX2 code, in 32 bits as in 64: its disassembly holds the
# instructions only AVX2 has (integer lanes across 256 bits) by the thousand. The DLL is stripped,
# so the code is counted, not named; without OpenCV's AVX2 units only libjpeg-turbo's own AVX2
# routines have them (under 100).
#   avx2_code.sh OBJDUMP Ocuvex.dll
set -euo pipefail
objdump=$1 dll=$2
count=$("$objdump" -d "$dll" | grep -cE '\s(vinserti128|vextracti128|vpermq|vpermd|vpbroadcast[bwdq])\s' || true)
echo "AVX2-only instructions: $count"
[ "$count" -ge 1000 ] || { echo "the DLL lacks OpenCV's AVX2 code"; exit 1; }
