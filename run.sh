#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program.
#   ./run.sh            the desktop program
#   ./run.sh cli ARGS   the command-line tool with ARGS
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
build_dir=${TABULON_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

cli="$build_dir/apps/tabulon-cli/tabulon-cli"
desktop="$build_dir/apps/tabulon/tabulon"
if [[ "${1:-}" == "cli" ]]; then
  shift
  [[ -x "$cli" ]] && exec "$cli" "$@"
  echo "tabulon-cli is not built yet."
elif [[ -x "$desktop" ]]; then
  exec "$desktop" "$@"
else
  echo "tabulon is not built yet."
fi

# Until the programs exist, say what the build made and how to use it.
echo
echo "Built in $build_dir:"
for lib in "$build_dir"/libs/*/libtabulon_*.a; do
  [[ -e "$lib" ]] && echo "  library    ${lib#"$build_dir"/}"
done
for bench in "$build_dir"/bench/*/*_bench; do
  [[ -x "$bench" ]] && echo "  benchmark  ${bench#"$build_dir"/}"
done
cat <<USAGE

Run every test:     ./test.sh
Run one benchmark:  $build_dir/bench/core/core_bench --benchmark_min_time=0.2
                    (add --benchmark_filter=REGEX to pick benchmarks by name)
USAGE
