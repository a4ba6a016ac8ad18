#!/usr/bin/env bash
# Times the command-line tool end to end and prints a small table.
#   bench/cli/run.sh [BUILD_DIR]      (default: build; the tool must be built)
# The 100,000 x 10 book is made by the tool itself from generated CSV, in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
cli="$(realpath "${1:-build}")/apps/tabulon-cli/tabulon-cli"
[[ -x "$cli" ]] || { echo "build tabulon-cli first: $cli" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/big.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for r in range(100_000):
        f.write(",".join(str(r * 10 + c) if c % 2 else f"t{r}_{c}" for c in range(10)) + "\n")
PY
"$cli" convert "$work/big.csv" "$work/big.xlsx" 2>/dev/null

# Best of N runs, in milliseconds.
best_ms() {
  local runs=$1 best="" start end ms
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    [[ -z "$best" || $ms -lt $best ]] && best=$ms
  done
  echo "$best"
}

printf '%-44s %10s %10s\n' "case" "best ms" "aim ms"
printf '%-44s %10s %10s\n' "tabulon-cli version" "$(best_ms 20 "$cli" version)" 10
printf '%-44s %10s %10s\n' "convert 100,000 x 10 xlsx -> csv" "$(best_ms 3 "$cli" convert "$work/big.xlsx" "$work/out.csv")" 800
printf '%-44s %10s %10s\n' "cat 100,000 x 10 cells" "$(best_ms 3 "$cli" cat "$work/big.xlsx")" -
