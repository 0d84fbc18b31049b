#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time from its
# seed corpus in fuzz/corpus/. Any finding (a crash, a sanitizer report, a
# violated invariant) stops that target, leaves the input that caused it in
# BUILD/fuzz-findings/ and fails the command.
#
#   bash tools/fuzz.sh                        every target, 60 s each
#   VELTRIN_FUZZ_SECONDS=3600 bash tools/fuzz.sh desktop_fuzz
#
# VELTRIN_FUZZ_SECONDS: run time per target (60); VELTRIN_FUZZ_BUILD: build
# folder (build-fuzz). Inputs the fuzzer finds interesting collect in
# BUILD/fuzz-corpus/ and are reused by the next run; the seeds stay as they
# are.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
ensure_packages "${VELTRIN_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

seconds=${VELTRIN_FUZZ_SECONDS:-60}
build=${VELTRIN_FUZZ_BUILD:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(desktop_fuzz script_fuzz)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVELTRIN_BUILD_FUZZ=ON \
  -DVELTRIN_BUILD_SDL=OFF -DVELTRIN_BUILD_TESTS=OFF -DVELTRIN_BUILD_BENCH=OFF \
  -DVELTRIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}"

for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus="$build/fuzz-corpus/$name"
  findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=20 -max_len=4096
           -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  echo "== $target: $seconds s"
  if ! "$build/fuzz/$target" "${options[@]}" "$corpus" "fuzz/corpus/$name" \
      >"$build/fuzz-$name.log" 2>&1; then
    tail -n 60 "$build/fuzz-$name.log"
    echo "$target: FINDING, input kept in $findings/" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec)|^Done' \
    "$build/fuzz-$name.log" || true
done
