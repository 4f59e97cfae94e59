#!/usr/bin/env bash
# Fails when a C++ file of the project is not as clang-format (config in the repository root) writes it.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Some files are not formatted: run scripts/check-format.sh --fix" >&2
  exit 1
fi
