#!/bin/sh
# The checking tree (build-check, or $TALLOWICK_CHECK_BUILD): the portable core, its unit
# tests and the libFuzzer targets (fuzz/), built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer. Makes the fuzz targets' seed corpora from the
# web-platform-tests data and runs each target for a while.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   scripts/fuzz.sh --build-tree     # only configure and build the whole tree
#
# Each target runs as one process at a lower priority (nice 10, or $TALLOWICK_FUZZ_NICE)
# until it has had its seconds of processor time, one target at a time, or
# $TALLOWICK_FUZZ_JOBS targets at once. What a run finds is kept: new inputs in
# <tree>/corpus/<target>, an input that crashed or hung in <tree>/artifacts/<target>/,
# the run's output in <tree>/logs/<target>.log. The script fails if any target found
# something.
set -eu
cd "$(dirname "$0")/.."

tree=${TALLOWICK_CHECK_BUILD:-build-check}
jobs=${TALLOWICK_FUZZ_JOBS:-1}
niceness=${TALLOWICK_FUZZ_NICE:-10}

# No program (no port): the core, its unit tests and the fuzz targets, every one of them
# instrumented for coverage and built with the sanitizers. -O2 for the fuzzers' speed,
# line tables only (-g1) for readable reports at a small build cost. Through the compiler
# cache where there is one (with CCACHE_BASEDIR, as scripts/test.sh sets it, a fresh clone
# reuses the objects of another).
launcher=""
if command -v ccache > /dev/null 2>&1; then
  launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B "$tree" -G Ninja $launcher \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
  -DTALLOWICK_PORT=none -DTALLOWICK_BUILD_FUZZERS=ON -DTALLOWICK_SANITIZE=address,undefined \
  -DTALLOWICK_BUILD_TESTS=ON -DTALLOWICK_BUILD_BENCHMARKS=OFF > /dev/null
if [ "${1:-}" = "--build-tree" ]; then
  exec cmake --build "$tree"
fi

seconds=${1:-60}
[ $# -gt 0 ] && shift
cmake --build "$tree" --target fuzzers

targets="$*"
[ -n "$targets" ] || targets=$(cut -d' ' -f1 "$tree/fuzz/targets.txt")
python3 fuzz/make_corpus.py --wpt-dir tests/data/wpt --out-dir "$tree/corpus" $targets
mkdir -p "$tree/logs"
rm -f "$tree"/logs/*.failed

# Runs one target for $seconds of its own processor time (the same work however busy the
# machine is: beside the end-to-end tests it gets what they leave idle); on failure leaves
# <tree>/logs/<target>.failed and shows the log's end.
run_one() {
  target=$1
  dictionary=$(awk -v t="$target" '$1 == t { print $2 }' "$tree/fuzz/targets.txt")
  log="$tree/logs/$target.log"
  mkdir -p "$tree/artifacts/$target"
  # -timeout: an input that runs longer than 10 s is a hang; -rss_limit_mb: 2 GB for
  # the process. The matcher's own bounds keep well inside both. -max_total_time only
  # bounds a run that gets almost no processor.
  started=$(date +%s)
  nice -n "$niceness" "$tree/fuzz/fuzz_$target" -max_total_time=$((seconds * 20)) -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$dictionary" \
    -artifact_prefix="$tree/artifacts/$target/" "$tree/corpus/$target" > "$log" 2>&1 &
  fuzzer=$!
  # Its user and system time (fields 14 and 15 of /proc/<pid>/stat, in clock ticks),
  # until the budget is spent; then SIGINT, on which libFuzzer prints its statistics and
  # exits with status 72. The process name in field 2 is fuzz_<target>: no spaces.
  tick=$(getconf CLK_TCK)
  budget=$((seconds * tick))
  used=0
  interrupted=false
  while stat=$(cat "/proc/$fuzzer/stat" 2>/dev/null); do
    set -- $stat
    [ "$3" != Z ] || break
    used=$((${14} + ${15}))
    if [ $used -ge "$budget" ]; then
      kill -INT "$fuzzer"
      interrupted=true
      break
    fi
    sleep 0.5
  done
  status=0
  wait "$fuzzer" || status=$?
  if [ $status -eq 0 ] || { $interrupted && [ $status -eq 72 ]; }; then
    result="no problem found"
  else
    result="FOUND A PROBLEM (status $status)"
    touch "$tree/logs/$target.failed"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$target: $result; ${runs:-?} executions in $((used / tick)) s of processor time" \
    "($(($(date +%s) - started)) s) ($log)"
  if [ -e "$tree/logs/$target.failed" ]; then tail -n 30 "$log"; fi
}

pids=""
for target in $targets; do
  run_one "$target" &
  pids="$pids $!"
  # At most $jobs at once: wait for the oldest run before starting another.
  set -- $pids
  if [ $# -ge "$jobs" ]; then
    wait "$1" || true
    shift
    pids="$*"
  fi
done
wait

if ls "$tree"/logs/*.failed > /dev/null 2>&1; then
  echo "fuzzing found problems; the inputs are in $tree/artifacts/"
  exit 1
fi
