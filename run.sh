#!/usr/bin/env bash
# Installs what is missing, builds, then starts the program.
#   ./run.sh [ARGS]     the desktop program (a window: needs an X display), with ARGS
#   ./run.sh cli ARGS   the command-line tool with ARGS
# The program runs in the caller's folder, so relative paths in ARGS mean what they say, and
# its standard output is the program's alone: what the build says goes to standard error, and
# nothing when there is nothing to build.
# TABULON_BUILD_DIR names the build folder (default build/, relative to the checkout);
# TABULON_NO_BUILD=1 runs what is built without configuring or building; TABULON_JOBS sets how
# many compile jobs run at once (default: one per processor).
# The installer and the configure step run again only when what they read has changed (a stamp
# in the build folder), so a call on a current build costs about what the program costs.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build_dir=${TABULON_BUILD_DIR:-build}
[[ "$build_dir" == /* ]] || build_dir="$root/$build_dir"

if [[ "${TABULON_NO_BUILD:-}" != 1 ]]; then
  (
    cd "$root"
    stamp="$build_dir/.setup-stamp"
    seen=$(cat scripts/install-deps.sh scripts/ccache-env.sh | cksum)
    if [[ ! -f "$build_dir/build.ninja" || "$(cat "$stamp" 2>/dev/null)" != "$seen" ]]; then
      ./scripts/install-deps.sh
      source scripts/ccache-env.sh
      cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      echo "$seen" > "$stamp"
    else
      # Ninja configures again by itself when a CMake file has changed.
      source scripts/ccache-env.sh
    fi
    # The two programs and what they link, not the tests and benchmarks (./test.sh builds those).
    cmake --build "$build_dir" -j"${TABULON_JOBS:-$(nproc)}" --target tabulon tabulon-cli 2>&1 | { grep --line-buffered -vx 'ninja: no work to do\.' || true; }
  ) >&2
fi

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
