#!/usr/bin/env bash
# Runs the fuzzer (built by the fuzz preset) on JOBS processes for SECONDS:
#   tests/fuzz/run-fuzz.sh SECONDS JOBS
# New inputs go to build/fuzz/corpus (the seed corpus and the regression
# files are read too), findings to build/fuzz/findings/. Prints libFuzzer's
# progress lines, then the runs, the coverage and every finding; exits 1 when
# there is a finding.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-600}"
jobs="${2:-$(nproc)}"
fuzzer="${KOVA_FUZZER:-build/fuzz/tests/fuzz/kova_fuzz}"
work=build/fuzz/corpus
findings=build/fuzz/findings
log=build/fuzz/fuzz.log
mkdir -p "$work" "$findings"
before=$(find "$findings" -type f | sort)

# -fork: JOBS child processes, each on a slice of the corpus; a crash,
# time-out or memory blow-up is kept as a finding and the run goes on.
set +e
"$fuzzer" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict=tests/fuzz/kova.dict -artifact_prefix="$findings/" \
    "$work" tests/fuzz/corpus tests/fuzz/regression 2>&1 | tee "$log" | grep --line-buffered -E '^#[0-9]+: |INFO: -fork|crash|broken:|ERROR' 
set -e

last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
echo
echo "fuzz run: ${seconds} s on ${jobs} processes"
echo "  last progress line: ${last:-none}"
if [[ -n "$last" ]]; then
    runs=${last%%:*}
    runs=${runs#\#}
    echo "  runs: $runs ($((runs / seconds)) per second)"
fi
after=$(find "$findings" -type f | sort)
new=$(comm -13 <(echo "$before") <(echo "$after") | sed '/^$/d')
echo "  findings: $(echo -n "$new" | grep -c . || true) new in this run${new:+:}"
[[ -z "$new" ]] || echo "$new" | sed 's/^/    /'
echo "  (replay one: $fuzzer FILE; KOVA_FUZZ_TRACE=1 prints each call)"
[[ -z "$new" ]]
