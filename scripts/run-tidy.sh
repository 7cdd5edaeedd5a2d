#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy with the checks of .clang-tidy over the program's own sources, from a build folder's
# compile_commands.json; any finding fails. The tests are left to the compiler's warnings: the
# checks are about the code that ships. Usage: scripts/run-tidy.sh [build folder]
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-build}"
log="$build_dir/clang-tidy.log"
pattern="^$source_dir/(adlx|bench|runtime|src|tools)/"
files="$(grep -Eo "\"file\": \"[^\"]*" "$build_dir/compile_commands.json" | cut -d'"' -f4 | sort -u | grep -Ec "$pattern" || true)"
if run-clang-tidy -p "$build_dir" -quiet -j "$(nproc)" "$pattern" > "$log" 2>&1; then
  echo "[ figures  ] clang-tidy: $files files, 0 findings"
else
  grep -E -A3 '(warning|error): ' "$log" | head -n 80 || tail -n 40 "$log"
  echo "[ figures  ] clang-tidy: findings in the program's sources; see $log" >&2
  exit 1
fi
