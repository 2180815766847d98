#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each for a bounded time, on its own
# corpus (BUILD/fuzz-corpus/NAME, kept and grown from run to run) and the seeds
# made from the generated data. Prints the executions of each target.
#   tests/fuzz/run.sh BUILD SECONDS [NAME...]      NAME: pzx mesh palette options picture
# More libFuzzer flags go in SEITSEMAN_FUZZ_FLAGS (for example -runs=10000000).
set -euo pipefail
build=$1
seconds=$2
shift 2
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(pzx mesh palette options picture)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
read -r -a flags <<<"${SEITSEMAN_FUZZ_FLAGS:-}"
for name in "${names[@]}"; do
  corpus=$build/fuzz-corpus/$name
  crashes=$build/fuzz-crashes/$name
  log=$build/fuzz-$name.log
  mkdir -p "$corpus" "$crashes"
  # stdout and stderr of the target are closed (the command line prints its
  # help and errors); libFuzzer and the sanitizers keep a copy of stderr.
  if ! "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${flags[@]}" "$corpus" "$build/tests/fuzz/seeds/$name" 2>"$log"; then
    tail -n 60 "$log" >&2
    echo "fuzz_$name: FAILED; the input that did it is in $crashes/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$name: $runs executions in ${seconds} s, corpus of $(find "$corpus" -type f | wc -l) inputs"
done
