#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several at once (./test fuzz calls it).
#   tests/fuzz/run.sh <build dir> <seconds per target> [parallel runs]
# Each target starts from its seed corpus (tests/fuzz/corpus/<target>, only read) and writes the
# inputs it finds, and any crash input, to <build dir>/fuzz_runs/<target>/, which is emptied
# first. Prints per target how long it ran and how many inputs it executed; exits 1 when any
# target crashed, broke a promise or did not finish.
set -euo pipefail
build="$1"
seconds="$2"
jobs="${3:-4}"
here="$(cd "$(dirname "$0")" && pwd)"
runs="$build/fuzz_runs"
mkdir -p "$runs"

targets=()
for f in "$here"/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done

run_one() {
  local target="$1" name="${1%_fuzz}"
  local dir="$runs/$name"
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  local start=$SECONDS status=0 dict=()
  # Keys and markers of the format, for the targets whose format has them.
  if [ -f "$here/dict/$name.dict" ]; then dict=(-dict="$here/dict/$name.dict"); fi
  # -timeout: one input that takes longer than 10 s counts as a hang.
  "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/" \
    "${dict[@]}" "$dir/corpus" "$here/corpus/$name" >"$dir/log.txt" 2>&1 || status=$?
  local execs
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)"
  echo "$status $((SECONDS - start)) ${execs:-0}" >"$dir/result.txt"
}
export -f run_one
export build seconds runs here

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${jobs} at once"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

failed=0
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  read -r status took execs <"$runs/$name/result.txt"
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-16s ran %4d s, %9d inputs, nothing found\n' "$name" "$took" "$execs"
  else
    failed=1
    printf 'fuzz: %-16s ran %4d s, %9d inputs, FAILED (exit %d)\n' "$name" "$took" "$execs" "$status"
    grep -E 'ERROR|promise broken|runtime error|SUMMARY|Test unit written' "$runs/$name/log.txt" | head -8 | sed 's/^/      /'
    echo "      whole log: $runs/$name/log.txt"
  fi
done
exit "$failed"
