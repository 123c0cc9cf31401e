#!/usr/bin/env bash
# Runs every linter and formatter in check mode and fails on any finding:
# clang-format and clang-tidy (.clang-format, .clang-tidy) over the C++ of
# src/, tests/, tools/ and bench/, ESLint and Prettier over the front end.
#
#   scripts/lint.sh [BUILD_DIR]
#
# BUILD_DIR is a configured build tree (default: build); clang-tidy reads its
# compile_commands.json, so the tree must have been built once (the
# generated headers). Formatting in place: clang-format -i, npm run format.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
root=$(pwd)
status=0

cpp_files() { find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0; }

echo "lint: clang-format"
cpp_files | xargs -0 clang-format --dry-run -Werror || status=1

echo "lint: clang-tidy"
if [[ ! -f $build/compile_commands.json ]]; then
  echo "lint: $build/compile_commands.json is missing; configure and build first" >&2
  status=1
else
  run-clang-tidy -quiet -p "$build" -j "${LINT_JOBS:-4}" "^$root/(src|tests|tools|bench)/" >"$build/clang-tidy.log" 2>&1 ||
    { grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u; status=1; }
fi

echo "lint: eslint, prettier"
(cd frontend && npm run --silent lint && npm run --silent format:check) || status=1

exit $status
