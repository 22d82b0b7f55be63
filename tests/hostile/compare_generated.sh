#!/usr/bin/env bash
# Writes the hostile inputs afresh with generate.py into a scratch folder and compares them
# with the committed ones byte for byte: a case changed in one place and not the other fails.
# The tests that feed these inputs to the program (*_test.cpp) live beside them.
# Without python3 the comparison is reported skipped (exit 77), or fails under CI, where
# scripts/install-deps.sh provides it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v python3 >/dev/null 2>&1; then
  ci=${CI:-}
  case "${ci,,}" in
    "" | 0 | false) echo "python3 is not installed: the generated inputs cannot be compared"; exit 77 ;;
    *) echo "python3 is not installed: the generated inputs cannot be compared (CI is set: this may not be skipped)" >&2; exit 1 ;;
  esac
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
PYTHONDONTWRITEBYTECODE=1 python3 "$here/generate.py" "$scratch"
if ! diff -rq --exclude=generate.py --exclude="$(basename "$0")" --exclude='*_test.cpp' --exclude=__pycache__ "$here" "$scratch"; then
  echo "the committed inputs in $here differ from what generate.py writes (lines above)" >&2
  exit 1
fi
echo "every committed input is what generate.py writes"
