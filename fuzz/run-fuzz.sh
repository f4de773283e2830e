#!/bin/sh
# Builds the fuzz targets in their own folder with clang and runs each one for
# a bounded time on the seed corpus. Usage: run-fuzz.sh SOURCE_DIR BUILD_DIR
# Exit status: 0 no finding, 77 the fuzzer cannot be built here, else a
# finding or a build failure (the crashing input is kept in BUILD_DIR).
set -eu

source_dir=$1
build_dir=$2
seconds=${VORBIX_FUZZ_SECONDS:-60}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "run-fuzz: clang++ not found, skipped"
    exit 77
fi
# libFuzzer's runtime ships apart from clang on Debian.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe_dir/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
    echo "run-fuzz: clang++ cannot link libFuzzer with the sanitizers, skipped"
    exit 77
fi

mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORBIX_FUZZ=ON -DVORBIX_BENCH=OFF >"$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target load_song_fuzz text_import_fuzz -j2

corpus="$build_dir/corpus-load-song"
mkdir -p "$corpus"
echo "run-fuzz: load_song_fuzz for ${seconds} s"
"$build_dir/fuzz/load_song_fuzz" \
    -max_total_time="$seconds" -max_len=66000 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build_dir/" \
    "$corpus" "$source_dir/fuzz/corpus"

text_corpus="$build_dir/corpus-text-import"
mkdir -p "$text_corpus"
echo "run-fuzz: text_import_fuzz for ${seconds} s"
"$build_dir/fuzz/text_import_fuzz" \
    -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build_dir/text-" \
    "$text_corpus" "$source_dir/tests/fixtures/text"
