#!/bin/sh
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of their own, makes their seed corpora from the
# web-platform-tests data, and runs each target in turn for a while.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# Each run is one process at a lower priority. What a run finds is kept: new inputs in
# <tree>/corpus/<target>, a crashing or hanging input in <tree>/artifacts/<target>/. The
# script fails if any target found one. The tree is build-fuzz, or $TALLOWICK_FUZZ_BUILD.
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
tree=${TALLOWICK_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$tree" -G Ninja \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLOWICK_BUILD_FUZZERS=ON -DTALLOWICK_SANITIZE=address,undefined \
  -DTALLOWICK_BUILD_TESTS=OFF -DTALLOWICK_BUILD_BENCHMARKS=OFF
cmake --build "$tree" --target fuzzers

targets="$*"
[ -n "$targets" ] || targets=$(cut -d' ' -f1 "$tree/fuzz/targets.txt")
python3 fuzz/make_corpus.py --wpt-dir tests/data/wpt --out-dir "$tree/corpus" $targets

failed=""
for target in $targets; do
  dictionary=$(awk -v t="$target" '$1 == t { print $2 }' "$tree/fuzz/targets.txt")
  mkdir -p "$tree/artifacts/$target"
  echo "== fuzz_$target: $seconds s"
  # -timeout: an input that runs longer than 10 s is a hang; -rss_limit_mb: 2 GB a
  # process. The matcher's own bounds keep well inside both.
  if ! nice -n 10 "$tree/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -dict="$dictionary" \
      -artifact_prefix="$tree/artifacts/$target/" "$tree/corpus/$target"; then
    failed="$failed $target"
  fi
done

if [ -n "$failed" ]; then
  echo "fuzzing found problems in:$failed (inputs in $tree/artifacts/)"
  exit 1
fi
