#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program.
#   ./run.sh            the desktop program
#   ./run.sh cli ARGS   the command-line tool
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build_dir=${TABULON_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

if [[ "${1:-}" == "cli" ]]; then
  shift
  if [[ -x "$build_dir/apps/tabulon-cli/tabulon-cli" ]]; then
    exec "$build_dir/apps/tabulon-cli/tabulon-cli" "$@"
  fi
elif [[ -x "$build_dir/apps/tabulon/tabulon" ]]; then
  exec "$build_dir/apps/tabulon/tabulon" "$@"
fi

# Neither program is built yet: show what exists by running the benchmarks briefly.
echo "tabulon and tabulon-cli are not built yet; running the benchmarks briefly instead."
for bench in "$build_dir"/bench/*/*_bench; do
  [[ -x "$bench" ]] && "$bench" --benchmark_min_time=0.05
done
