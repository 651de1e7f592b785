#!/usr/bin/env bash
# Times our JPEG codec on the path the codec manager runs (a file in memory
# decoded into an image buffer; a buffer encoded into a file in memory)
# against libjpeg-turbo's tjbench on the same pictures, with its SIMD on and
# off (JSIMD_FORCENONE=1): 1024x768 and 3072x2048, 4:2:0, 4:4:4 and grey,
# quality 75 and 95, baseline and progressive. Ours: medians of five
# benchmark rounds; tjbench: the median of three runs. Prints the times, the
# ratios (ours over turbo's) and whether each target holds:
#   decode: ahead of turbo without SIMD, at most 1.5x turbo with SIMD;
#   encode: ahead of turbo without SIMD, at most 2x turbo with SIMD.
# tjbench decodes to BGR pixels (upsampling and colour conversion), ours to
# full-resolution Y, Cb, Cr planes (chroma repeated, no colour conversion).
# Our encoder's medium and high modes use the Annex K tables at 1 and 1/16
# of their size, tjbench's qualities 50 and 97; ours always makes 4:2:0
# (grey from grey), turbo is asked for the same.
# With QRN_JPEG_BASELINE=<git revision> it also builds our codec as that
# revision has it and times both on the same pictures, three rounds taken in
# turns, and prints each case's median of the rounds' medians side by side.
# Usage: imaging/codecs/bench/jpeg_bench.sh [build folder]   (a Release build is made there)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/jpeg-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_BENCHMARKS=ON \
  -DQRN_COMPONENTS="imaging/core;imaging/codecs" >/dev/null
cmake --build "$build" --parallel 3 --target imaging_jpeg_codec_bench >/dev/null
baseline=${QRN_JPEG_BASELINE:-}
if [ -n "$baseline" ]; then
  mkdir "$work/baseline"
  git -C "$root" archive "$baseline" | tar -x -C "$work/baseline"
  cmake -S "$work/baseline" -B "$build-baseline" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_BENCHMARKS=ON \
    -DQRN_COMPONENTS="imaging/core;imaging/codecs" >/dev/null
  cmake --build "$build-baseline" --parallel 3 --target imaging_jpeg_codec_bench >/dev/null
fi

sizes="1024x768 3072x2048"
for size in $sizes; do
  convert -size "$size" -seed 7 plasma:fractal -depth 8 "$work/$size.ppm"
  convert "$work/$size.ppm" -colorspace gray "$work/$size.pgm"
  for q in 75 95; do
    for sampling in 420 444 gray; do
      case $sampling in
        420) options="-sample 2x2" source=$work/$size.ppm ;;
        444) options="-sample 1x1" source=$work/$size.ppm ;;
        gray) options="-grayscale" source=$work/$size.pgm ;;
      esac
      # shellcheck disable=SC2086
      cjpeg -quality $q $options "$source" >"$work/${size}_${sampling}_q${q}_base.jpg"
      # shellcheck disable=SC2086
      cjpeg -quality $q $options -progressive "$source" >"$work/${size}_${sampling}_q${q}_prog.jpg"
    done
  done
done
# Encoding is measured from the 4:2:0 and grey quality 75 baseline pictures
# only; the benchmark encodes the files named "base".
for f in "$work"/*_base.jpg; do
  case $f in *_420_q75_base.jpg | *_gray_q75_base.jpg) ;; *) mv "$f" "${f%_base.jpg}_seq.jpg" ;; esac
done

QRN_JPEG_BENCH_DIR=$work "$build/imaging/codecs/imaging_jpeg_codec_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null >"$work/ours.csv"

ours() {  # benchmark name [column: 3 elapsed, 4 processor] -> median ms
  awk -F, -v n="\"$1_median\"" -v c="${2:-3}" '$1 == n { print $c }' "$work/ours.csv"
}

# tjbench -quiet ends with one line per run; the last field is the
# decompression speed, the third from last the compression speed (Mpixels/s).
turbo() {  # simd(on|off) field(decode|encode) pixels tjbench-arguments... -> median ms
  local simd=$1 field=$2 pixels=$3
  shift 3
  for _ in 1 2 3; do
    if [ "$simd" = off ]; then JSIMD_FORCENONE=1 tjbench "$@" -benchtime 1 -warmup 0.3 -quiet; else tjbench "$@" -benchtime 1 -warmup 0.3 -quiet; fi 2>/dev/null |
      awk -v field="$field" -v px="$pixels" 'NF >= 8 && $NF ~ /^[0-9.]+$/ { v = field == "decode" ? $NF : $(NF - 2) }
        END { printf "%.3f\n", px / (v * 1e3) }'
  done | sort -n | sed -n 2p
}

# Ratios and targets use elapsed times, as tjbench measures; our processor
# time is shown beside (it differs on a loaded machine).
printf '%-34s %9s %9s %10s %11s %9s %9s %6s\n' case ours_ms ours_cpu turbo_simd turbo_plain vs_simd vs_plain holds
row() {  # label benchmark simd plain simd_limit
  awk -v l="$1" -v o="$(ours "$2")" -v cpu="$(ours "$2" 4)" -v s="$3" -v p="$4" -v limit="$5" 'BEGIN {
    holds = (o < p && o <= limit * s) ? "yes" : "no"
    printf "%-34s %9.2f %9.2f %10.2f %11.2f %9.2f %9.2f %6s\n", l, o, cpu, s, p, o / s, o / p, holds }'
}
for size in $sizes; do
  pixels=$(echo "$size" | awk -Fx '{ print $1 * $2 }')
  for file in "$work/${size}"_*.jpg; do
    name=$(basename "$file" .jpg)
    cp "$file" "$work/t.jpg"
    row "decode ${name/_seq/_base}" "Decode/$name" "$(turbo on decode "$pixels" "$work/t.jpg")" \
      "$(turbo off decode "$pixels" "$work/t.jpg")" 1.5
  done
  for sampling in 420 gray; do
    name=${size}_${sampling}_q75_base
    if [ $sampling = gray ]; then source=$work/$size.pgm subsamp=gray; else source=$work/$size.ppm subsamp=420; fi
    cp "$source" "$work/t.${source##*.}"
    for mode in medium:50 high:97; do
      row "encode ${size}_${sampling} ${mode%%:*}" "Encode/$name/${mode%%:*}" \
        "$(turbo on encode "$pixels" "$work/t.${source##*.}" "${mode##*:}" -subsamp $subsamp)" \
        "$(turbo off encode "$pixels" "$work/t.${source##*.}" "${mode##*:}" -subsamp $subsamp)" 2
    done
  done
done

[ -n "$baseline" ] || exit 0
# The two builds in turns, so that both meet the same load.
for round in 1 2 3; do
  for side in baseline ours; do
    if [ $side = ours ]; then program=$build; else program=$build-baseline; fi
    QRN_JPEG_BENCH_DIR=$work "$program/imaging/codecs/imaging_jpeg_codec_bench" --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv \
      2>/dev/null >"$work/$side.$round.csv"
  done
done
echo
echo "against $baseline (ms, median of three rounds' medians)"
printf '%-44s %9s %9s %7s\n' case baseline ours ratio
# Each round's median: "<case> <side> <ms>", one line each.
for csv in "$work"/baseline.?.csv "$work"/ours.?.csv; do
  case $csv in *baseline*) side=baseline ;; *) side=ours ;; esac
  awk -F, -v side=$side '$1 ~ /_median"$/ { name = $1; gsub(/"|_median/, "", name); print name, side, $3 }' "$csv"
done >"$work/rounds.txt"
middle() { sort -n | sed -n 2p; }  # of three
for name in $(cut -d' ' -f1 "$work/rounds.txt" | sort -u); do
  b=$(awk -v n="$name" '$1 == n && $2 == "baseline" { print $3 }' "$work/rounds.txt" | middle)
  o=$(awk -v n="$name" '$1 == n && $2 == "ours" { print $3 }' "$work/rounds.txt" | middle)
  awk -v n="$name" -v b="$b" -v o="$o" 'BEGIN { printf "%-44s %9.3f %9.3f %7.3f\n", n, b, o, o / b }'
done
