#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# The tests and benchmarks are on whatever an earlier play-only build configured.
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh -DCOVERUN_BUILD_TESTS=ON -DCOVERUN_BUILD_BENCH=ON "$@"
# The window tests need a display: without one, a private X server stands in
# (COVERUN_NO_XVFB=1 leaves them skipped, as the sanitizer pass does).
run=()
if [ -z "${DISPLAY:-}" ] && [ -z "${COVERUN_NO_XVFB:-}" ] && command -v xvfb-run >/dev/null; then run=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
"${run[@]}" ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 600
