#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program.
#   ./run.sh [ARGS]     the desktop program (a window: needs an X display), with ARGS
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
  echo "tabulon-cli is not built yet." >&2
  exit 1
fi
[[ -x "$desktop" ]] && exec "$desktop" "$@"
echo "tabulon is not built yet." >&2
exit 1
