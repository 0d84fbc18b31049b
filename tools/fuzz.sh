#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time from its
# seed corpus in fuzz/corpus/, a few at a time. Any finding (a crash, a
# sanitizer report, a violated property) stops that target, leaves the
# input that caused it in BUILD/fuzz-findings/ and fails the command.
#
#   bash tools/fuzz.sh                        every target, 30 s each
#   VELTRIN_FUZZ_SECONDS=3600 bash tools/fuzz.sh desktop_fuzz
#
# VELTRIN_FUZZ_SECONDS: run time per target (30); VELTRIN_FUZZ_JOBS: targets
# run at once (2); VELTRIN_FUZZ_BUILD: build folder (build-fuzz). Inputs
# the fuzzer finds interesting collect in BUILD/fuzz-corpus/ and are reused
# by the next run; the seeds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds=${VELTRIN_FUZZ_SECONDS:-30}
jobs=${VELTRIN_FUZZ_JOBS:-2}
build=${VELTRIN_FUZZ_BUILD:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(desktop_fuzz script_fuzz script_stream_fuzz
  resume_fuzz settings_fuzz command_line_fuzz paste_fuzz)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVELTRIN_BUILD_FUZZ=ON \
  -DVELTRIN_BUILD_SDL=OFF -DVELTRIN_BUILD_TESTS=OFF -DVELTRIN_BUILD_BENCH=OFF \
  -DVELTRIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}"

# fuzz TARGET: one bounded run; its log in BUILD/fuzz-NAME.log, its exit
# status in BUILD/fuzz-NAME.status.
fuzz() {
  local target=$1 name=${1%_fuzz}
  local corpus="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  # A paste is cut at 4096 keys: its inputs may be longer.
  local longest=4096
  [ "$name" = paste ] && longest=8192
  local options=(-max_total_time="$seconds" -timeout=20 -max_len="$longest"
                 -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  local status=0
  "$build/fuzz/$target" "${options[@]}" "$corpus" "fuzz/corpus/$name" \
    >"$build/fuzz-$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-$name.status"
}

# At most $jobs at once, then each reported in turn.
started=0
for target in "${targets[@]}"; do
  if [ "$started" -ge "$jobs" ]; then wait -n || true; fi
  rm -f "$build/fuzz-${target%_fuzz}.status"
  fuzz "$target" &
  started=$((started + 1))
done
wait
failed=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  echo "== $target: $seconds s"
  if [ "$(cat "$build/fuzz-$name.status" 2>/dev/null)" != 0 ]; then
    tail -n 60 "$build/fuzz-$name.log"
    echo "$target: FINDING, input kept in $build/fuzz-findings/$name/" >&2
    failed=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec)|^Done' \
    "$build/fuzz-$name.log" || true
done
exit "$failed"
