#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan + UBSan) and runs each one:
# first on its regression inputs, then for SECONDS of fuzzing from its committed seeds.
#
#   scripts/fuzz.sh [SECONDS]      (default 60)
#
# The targets run side by side, FUZZ_JOBS at once (default: 5, or the cores there are when
# fewer), so the wall time stays about SECONDS. Fails on any crash, leak, timeout or sanitizer
# report; a target's findings are kept as build/fuzz/findings/TARGET-*. What each target
# reached is summed up at the end (build/fuzz/logs/TARGET.log has the whole run).
set -euo pipefail

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]   (a whole number of seconds, default 60)" >&2
  exit 2
fi

# Nothing here opens a real socket but loopback.
export LOTERIA_LOOPBACK_ONLY=1

cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

targets=(osc_decode records discovery prefs driver saved_games room_snapshot po room_messages page_messages)
bin=build/fuzz/fuzz
work=build/fuzz
rm -rf "$work/logs" "$work/findings"
mkdir -p "$work/logs" "$work/findings" "$work/corpus"

cores=$(nproc)
jobs=${FUZZ_JOBS:-$(( cores < 5 ? cores : 5 ))}

run_target() {
  local t=$1
  local log=$work/logs/$t.log
  local corpus=$work/corpus/$t
  local options=(-timeout=10 -rss_limit_mb=2560 -print_final_stats=1
                 -artifact_prefix="$work/findings/$t-" -dict="fuzz/dict/$t.dict")
  mkdir -p "$corpus"
  {
    if [[ -d fuzz/regressions/$t ]]; then
      echo "== $t: regression inputs =="
      "$bin/fuzz_$t" "${options[@]}" fuzz/regressions/"$t"/* || return 1
    fi
    echo "== $t: $seconds s of fuzzing =="
    "$bin/fuzz_$t" "${options[@]}" -max_total_time="$seconds" "$corpus" "fuzz/corpus/$t" || return 1
  } >"$log" 2>&1
}

# Each target's exit status lands in logs/TARGET.status.
for t in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
  ( if run_target "$t"; then echo 0; else echo 1; fi >"$work/logs/$t.status" ) &
done
wait
failed=()
for t in "${targets[@]}"; do
  [[ "$(cat "$work/logs/$t.status" 2>/dev/null)" == 0 ]] || failed+=("$t")
done

# A sanitizer report that did not end the run is a failure all the same.
for t in "${targets[@]}"; do
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: [A-Za-z]+Sanitizer|ERROR: libFuzzer' \
      "$work/logs/$t.log"; then
    [[ " ${failed[*]-} " == *" $t "* ]] || failed+=("$t")
  fi
done

printf '%-12s %12s %10s %8s %8s %8s\n' target executions exec/s cov ft corpus
for t in "${targets[@]}"; do
  log=$work/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$done_line")
  printf '%-12s %12s %10s %8s %8s %8s\n' "$t" "${runs:--}" "${speed:--}" "${cov:--}" "${ft:--}" "${corp:--}"
done

if [[ ${#failed[@]} -gt 0 ]]; then
  for t in "${failed[@]}"; do
    echo "fuzz: $t FAILED; the end of $root/$work/logs/$t.log:" >&2
    tail -n 40 "$work/logs/$t.log" >&2
  done
  exit 1
fi
echo "fuzz: every target ran ${seconds} s clean"
