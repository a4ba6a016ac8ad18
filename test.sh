#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds again with
# AddressSanitizer and UBSan in a folder of its own and runs the tests there too.
# Window tests (CTest label "gui") open the desktop program's window on a virtual X server of
# their own (apps/tabulon/tests/xvfb.py, software OpenGL) in both passes.
# The MCP client suite (tests/mcp-client) runs with Node.js after the first pass.
# TABULON_BUILD_DIR names the build folder (default build/); the sanitizer build goes to
# the same name with "-sanitize" added. TABULON_JOBS sets how many compile and test jobs run at
# once (default: one per processor).
set -euo pipefail
usage() {
  cat <<'TEXT'
usage: ./test.sh
Installs what is missing, builds everything and runs every test, then builds
again with AddressSanitizer and UBSan and runs the tests there too: about half
an hour on a fresh clone.
environment:
  TABULON_BUILD_DIR   the build folder (default build/; the sanitizer build's
                      name adds "-sanitize")
  TABULON_JOBS        compile and test jobs at once (default: one per processor)
TEXT
}
# It takes no argument: one that asks for help, or one it does not know, must not start the run.
if [[ $# -gt 0 ]]; then
  if [[ "$1" == --help || "$1" == -h ]]; then
    usage
    exit 0
  fi
  echo "test.sh: unknown argument $1" >&2
  usage >&2
  exit 2
fi
cd "$(dirname "$0")"
./scripts/install-deps.sh
source scripts/ccache-env.sh
build_dir=${TABULON_BUILD_DIR:-build}
jobs=${TABULON_JOBS:-$(nproc)}

banner() { printf '\n==== %s ====\n\n' "$1"; }
banner "build and tests"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$jobs"
# Tests write to the temporary folder under fixed names: each build's tests get a folder of
# their own, so two clones tested at once on one machine do not overwrite each other's files.
tests_tmp() { mkdir -p "$1/tmp" && cd "$1/tmp" && pwd; }
TMPDIR=$(tests_tmp "$build_dir") ctest --test-dir "$build_dir" --output-on-failure -j"$jobs"

banner "MCP client tests"
# The MCP server driven by the MCP TypeScript SDK's own client, pinned by the lock file.
cli_path="$(cd "$build_dir" && pwd)/apps/tabulon-cli/tabulon-cli"
(
  cd tests/mcp-client
  npm ci --no-audit --no-fund --loglevel=error
  TABULON_CLI="$cli_path" node --test
)

# The sanitizer pass: any memory fault, leak or undefined behaviour fails its test. Tests
# labelled sanitizer_slow take minutes there and already ran above; the benchmarks are not built.
san_dir=${build_dir%/}-sanitize
banner "sanitizer build and tests (AddressSanitizer, UBSan)"
cmake -S . -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_SANITIZE=ON \
  -DTABULON_BENCH=OFF >/dev/null
cmake --build "$san_dir" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TMPDIR=$(tests_tmp "$san_dir") ctest --test-dir "$san_dir" --output-on-failure -j"$jobs" \
  --label-exclude sanitizer_slow
