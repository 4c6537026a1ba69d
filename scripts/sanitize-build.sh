#!/usr/bin/env bash
# Configures and builds the one clang build that serves the tests under the address and
# undefined-behaviour sanitizers, every fuzz target, and clang-tidy's compile database, into
# build-sanitize/ (or $BUILD_DIR). Extra arguments name targets to build (default: all of them).
#
# Why one build checks no less than three: the tests and the fuzzers need the same sanitizers on
# the same code; the fuzzers' coverage hooks (-fsanitize=fuzzer-no-link, our code only, not the
# tests) only count edges and change nothing a test observes; and clang-tidy needs clang's own
# compile commands, which this build writes file by file (no batches here, so every file is also
# compiled on its own, as clang-tidy reads it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-sanitize}
# Unoptimised with line tables only: the instrumented build takes a third of the time of -O2 and
# reports still name file and line.
CXX=${SANITIZE_CXX:-clang++} cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCOVERUN_SANITIZE=ON -DCOVERUN_FUZZ=ON \
  -DCOVERUN_UNITY_BUILD=OFF -DCOVERUN_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" ${1:+--target "$@"}
