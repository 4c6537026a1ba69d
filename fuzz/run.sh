#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each from its seed corpus for a bounded time, as
# many at once as there are cores (so each gets a core for its whole time on any machine). Fails on any crash, leak, timeout or out-of-memory; the input that did it is left
# in $BUILD_DIR/fuzz-artifacts/<target>/.
#
#   fuzz/run.sh                  # every target, FUZZ_SECONDS (20) each
#   FUZZ_SECONDS=300 fuzz/run.sh levels_file script
#
# fuzz/<target>.dict, when there, gives the fuzzer the JSON tokens and member names the reader
# looks for. New inputs the fuzzer keeps go to $BUILD_DIR/fuzz-corpus/<target>/ (the seeds in
# tests/fixtures/fuzz/ are only read), so a later run starts from what an earlier one learnt.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-sanitize}
SECONDS_EACH=${FUZZ_SECONDS:-20}
SEEDS=tests/fixtures/fuzz

# The fuzz targets are part of the clang build with the address and undefined-behaviour
# sanitizers that the tests run in too (scripts/sanitize-build.sh); it builds only what is missing.
BUILD_DIR="$BUILD_DIR" bash scripts/sanitize-build.sh fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in "$SEEDS"/*/; do targets+=("$(basename "$d")"); done
fi

# The levels file holds whole levels of a few kilobytes each; every other input is small.
max_len() { case "$1" in levels_file) echo 16384 ;; *) echo 4096 ;; esac; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs="$BUILD_DIR/fuzz-logs"
mkdir -p "$logs"
jobs=${FUZZ_JOBS:-$(nproc)}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$logs/$t.status"
  bin="$BUILD_DIR/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "no fuzz target $t ($bin)"; exit 2; }
  [ -d "$SEEDS/$t" ] || { echo "no seed corpus $SEEDS/$t"; exit 2; }
  corpus="$BUILD_DIR/fuzz-corpus/$t"
  artifacts="$BUILD_DIR/fuzz-artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # Each exit status goes to a file: a waiter for a free core may already have reaped it.
  ( status=0
    "$bin" -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$SEEDS/$t" >"$logs/$t.log" 2>&1 || status=$?
    echo "$status" >"$logs/$t.status" ) &
done
wait

failed=()
for t in "${targets[@]}"; do
  status=$(cat "$logs/$t.status" 2>/dev/null || echo "no status")
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$logs/$t.log" | tail -1 | grep -o '[0-9]*' || true)
  if [ "$status" = 0 ]; then
    printf '%-18s ok      %10s execs  cov %s\n' "$t" "${execs:-?}" "${cov:-?}"
  else
    printf '%-18s FAILED  (exit %s), see %s\n' "$t" "$status" "$logs/$t.log"
    grep -E 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error|Test unit written' "$logs/$t.log" | head -5 || true
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "Every fuzz target ran ${SECONDS_EACH}s without a finding."
