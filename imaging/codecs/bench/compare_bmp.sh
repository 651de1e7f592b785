#!/usr/bin/env bash
# Times our bitmap codec (Google Benchmark, file to buffer and back, from
# memory) and python3-pil on the same files: 24-bit, 32-bit bit fields, 16-bit
# 5-6-5, 1, 4 and 8-bit palette and RLE8 at 1024x768 and 4096x3072, and encoding in
# 24-bit and 8-bit palette form (choosing the palette). Medians of five
# rounds each; prints our time, PIL's and the ratio (below 1: ours is faster).
# Usage: imaging/codecs/bench/compare_bmp.sh [build folder]   (a Release build is made there)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/bmp-bench}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_BENCHMARKS=ON \
  -DQRN_COMPONENTS="imaging/core;imaging/codecs" >/dev/null
cmake --build "$build" --parallel 3 --target imaging_bmp_codec_bench >/dev/null

QRN_BENCH_BMP_DIR="$folder" "$build/imaging/codecs/imaging_bmp_codec_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null >"$folder/ours.csv"

# PIL runs with the allocator keeping freed memory, as our benchmark does.
MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=1073741824 /usr/bin/python3 - "$folder" <<'PY'
import csv, io, statistics, sys, time
from PIL import Image
folder = sys.argv[1]
ours = {}
with open(f"{folder}/ours.csv") as f:
    for row in csv.reader(f):
        if row and row[0].endswith("_median"):
            ours[row[0][:-len("_median")]] = float(row[2])  # real time, ms

def median_ms(action):
    rounds = []
    for _ in range(5):
        runs, start = 0, time.perf_counter()
        while True:
            action()
            runs += 1
            if time.perf_counter() - start >= 0.2:
                break
        rounds.append((time.perf_counter() - start) / runs * 1000)
    return statistics.median(rounds)

def load(path):
    # Decoded to RGB, as ours decodes into an RGB buffer (PIL keeps palette
    # pictures as indices unless asked).
    with Image.open(path) as picture:
        picture.load()
        if picture.mode != "RGB":
            picture.convert("RGB")

print(f"{'case':34} {'ours ms':>9} {'PIL ms':>9} {'ratio':>7}")
for size in ("1024x768", "4096x3072"):
    for kind in ("rgb24", "bitfields32", "rgb565", "palette1", "palette4", "palette8", "rle8"):
        path = f"{folder}/{kind}_{size}.bmp"
        theirs = median_ms(lambda: load(path))
        mine = ours[f"Decode/{kind}/{size}"]
        print(f"{'decode ' + kind + ' ' + size:34} {mine:9.2f} {theirs:9.2f} {mine / theirs:7.2f}")
    for kind in ("rgb24", "palette8"):
        with Image.open(f"{folder}/{kind}_{size}.bmp") as picture:
            picture.load()
            image = picture.copy()
        if kind == "palette8":
            # Ours chooses a 256-colour palette for an RGB picture and maps it.
            image = image.convert("RGB")
            theirs = median_ms(lambda: image.quantize(256).save(io.BytesIO(), format="BMP"))
        else:
            theirs = median_ms(lambda: image.save(io.BytesIO(), format="BMP"))
        mine = ours[f"Encode/{kind}/{size}"]
        print(f"{'encode ' + kind + ' ' + size:34} {mine:9.2f} {theirs:9.2f} {mine / theirs:7.2f}")
PY
