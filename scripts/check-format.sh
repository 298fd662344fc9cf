#!/usr/bin/env bash
# Fails, naming them, when C++ files of the tree (tracked, or new and not ignored) do not match
# .clang-format; `--fix` rewrites them in place instead. Uses the clang-format that
# scripts/packages/test.list installs: another version formats some lines otherwise.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null || {
    echo "check-format: $format is missing; run scripts/install-deps.sh test" >&2
    exit 2
}
# Run as root on a user's checkout (sudo, CI), git asks for the folder to be named safe.
listed=$(git -c safe.directory="$PWD" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
mapfile -t files <<<"$listed"
[ -n "$listed" ] || { echo "check-format: git lists no C++ files here" >&2; exit 2; }
each_batch() { printf '%s\0' "${files[@]}" | xargs -0 -n 100 "$format" "$@"; }
if [ "${1:-}" = --fix ]; then
    each_batch -i
    exit 0
fi
# clang-format names every file it would change in a "code should be clang-formatted" error; a
# failure with none of those (a broken .clang-format) fails too.
status=0
report=$(each_batch --dry-run -Werror 2>&1 >/dev/null) || status=$?
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
    <<<"$report" | sort -u)
if ((${#unformatted[@]})); then
    echo "check-format: these files do not match .clang-format (scripts/check-format.sh --fix):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
if ((status != 0)); then
    printf "check-format: clang-format failed:\n%s\n" "$(head -n 20 <<<"$report")"
    exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
