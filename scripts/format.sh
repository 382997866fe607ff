#!/usr/bin/env bash
# Formats every C++ source with the project's .clang-format; with --check it changes
# nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash scripts/install-deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
    echo "format: all ${#files[@]} files formatted"
else
    clang-format -i "${files[@]}"
fi
