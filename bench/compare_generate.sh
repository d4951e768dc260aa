#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Generate of the largest form, this tree against a baseline commit, side by side in one run.
#
#   bash bench/compare_generate.sh [BASELINE_COMMIT] [ROUNDS]
#
# Builds the baseline's generate_bench in a temporary git worktree and this tree's in
# build/compare (both RelWithDebInfo, no window, no tests), then runs the two in turn, ROUNDS
# times each (default 9), each run a median of Google Benchmark repetitions, and prints each
# side's median and the ratio this tree / baseline. The default baseline is 9eb964f, the last
# commit before the function table grew string compares into the joint section.
set -euo pipefail

baseline=${1:-9eb964f}
rounds=${2:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}

work=$(mktemp -d)
cleanup() {
    git -C "$root" worktree remove --force "$work/tree" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

configure_and_build() { # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCONF_BUILD_GUI=OFF \
        -DHALCONF_BUILD_TESTS=OFF -DHALCONF_BUILD_BENCH=ON >/dev/null
    cmake --build "$2" -j "$jobs" --target generate_bench >/dev/null
}

git -C "$root" worktree add --detach "$work/tree" "$baseline" >/dev/null 2>&1
echo "building $baseline's generate_bench"
configure_and_build "$work/tree" "$work/build"
echo "building this tree's generate_bench"
configure_and_build "$root" "$root/build/compare"
# Nothing else of the baseline is needed once it is built.

# One run: the median real time of BM_GenerateFull in ns over 15 repetitions.
run_once() {
    "$1" --benchmark_filter='^BM_GenerateFull$' --benchmark_repetitions=15 \
        --benchmark_report_aggregates_only=true 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' |
        awk '$1 == "BM_GenerateFull_median" { print $2 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

base_times=()
this_times=()
for ((i = 0; i < rounds; ++i)); do
    base_times+=("$(run_once "$work/build/bench/generate_bench")")
    this_times+=("$(run_once "$root/build/compare/bench/generate_bench")")
done
base=$(printf '%s\n' "${base_times[@]}" | median)
this=$(printf '%s\n' "${this_times[@]}" | median)
echo "baseline $baseline runs (ns): ${base_times[*]}"
echo "this tree runs (ns):        ${this_times[*]}"
awk -v b="$base" -v t="$this" -v c="$baseline" \
    'BEGIN { printf "generate full: this tree %.0f ns, %s %.0f ns, ratio %.3f (goal: at most 1.10)\n", t, c, b, t / b }'
