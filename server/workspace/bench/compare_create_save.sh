#!/usr/bin/env bash
# Times creating and saving a workspace (workspace_bench's BM_CreateAndSave:
# the create dialog's two questions, NewWorkspace, SaveWorkspace) over the
# 23,000-question release and over the 16 MB image, with this tree's code and
# with a baseline commit's, side by side: the baseline is checked out in a
# temporary worktree, given this tree's benchmark and the builders it uses,
# and both are built in Release; then the two programs run in turns, three
# rounds each, so that both see the same load, each round the mean of the
# iterations that fit five seconds after a second's warm-up (the first
# create of a process also pays for its fresh memory). Prints each side's
# median CPU and wall times and the ratios (new over old); on a loaded
# machine the CPU times are the ones to compare.
# Usage: server/workspace/bench/compare_create_save.sh [baseline commit, default: the merge base with main]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
baseline=${1:-$(git -C "$root" merge-base HEAD main)}
rounds=${QRN_BENCH_ROUNDS:-3}
work=$(mktemp -d)
old=$work/old
cleanup() {
  git -C "$root" worktree remove --force "$old" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

git -C "$root" worktree add --detach "$old" "$baseline" >/dev/null 2>&1
# The benchmark and the builders it uses, as this tree has them.
cp "$root"/server/workspace/bench/*.cpp "$root"/server/workspace/bench/CMakeLists.txt "$old/server/workspace/bench/"
cp "$root"/testing/builders/LargeRelease.* "$old/testing/builders/"

export CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
build() {  # source folder -> the benchmark program, built in <source>/build/rel
  local tree=$1
  CCACHE_BASEDIR=$tree cmake -S "$tree" -B "$tree/build/rel" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQRN_BUILD_BENCHMARKS=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  CCACHE_BASEDIR=$tree cmake --build "$tree/build/rel" --target workspace_bench QrnFlexEngine -- -j3 -l 10 >/dev/null
}
build "$old"
build "$root"

run() {  # program side round
  "$1" --benchmark_filter='BM_CreateAndSave' --benchmark_min_time=5 --benchmark_format=csv 2>/dev/null |
    awk -F, -v side="$2" '$1 ~ /^"BM_CreateAndSave\// { gsub(/"/, "", $1); print side, $1, $3, $4 }'
}
for round in $(seq "$rounds"); do
  run "$old/build/rel/server/workspace/bench/workspace_bench" old "$round" >>"$work/times"
  run "$root/build/rel/server/workspace/bench/workspace_bench" new "$round" >>"$work/times"
done

# Columns: side, case, wall ms, CPU ms.
awk -v rounds="$rounds" '
  function median(list, n,    sorted, i, j, t) {
    for (i = 1; i <= n; ++i) sorted[i] = list[i]
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (sorted[j] < sorted[i]) { t = sorted[i]; sorted[i] = sorted[j]; sorted[j] = t }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  { key = $1 SUBSEP $2; n[key]++; wall[key, n[key]] = $3; cpu[key, n[key]] = $4; cases[$2] = 1 }
  END {
    printf "%-22s %12s %12s %12s %12s %9s %9s\n", "case", "old_cpu_ms", "new_cpu_ms", "old_wall_ms", "new_wall_ms", "cpu_new/old", "wall_new/old"
    for (c in cases) {
      for (side = 0; side < 2; ++side) {
        s = side ? "new" : "old"; key = s SUBSEP c
        for (i = 1; i <= n[key]; ++i) { w[i] = wall[key, i]; p[i] = cpu[key, i] }
        mw[s] = median(w, n[key]); mc[s] = median(p, n[key])
      }
      printf "%-22s %12.1f %12.1f %12.1f %12.1f %9.2f %9.2f\n", c, mc["old"], mc["new"], mw["old"], mw["new"], mc["new"] / mc["old"], mw["new"] / mw["old"]
    }
  }' "$work/times"
