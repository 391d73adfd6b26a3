#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time over its seed corpus.
#   fuzz/run.sh [BUILD-DIR] [SECONDS-PER-TARGET] [TARGET...]
# New inputs go to BUILD-DIR/corpus/<target> (the seeds in fuzz/corpus stay as they are), a
# crash to BUILD-DIR/artifacts/<target>-crash-*; add such a file to fuzz/corpus/<target without "fuzz_"> with
# the fix. Exit code 0 when every target ran clean; 77 when clang is not installed.
# FUZZ_SEED fixes libFuzzer's random seed (0, the default, draws one): a run that must pass or
# fail the same way on every machine, as in ./test, sets it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/fuzz}
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_ini fuzz_datetext fuzz_datechecking fuzz_checkscan fuzz_checkdates fuzz_vcard fuzz_gridtext fuzz_gridfile fuzz_ical)

command -v clang++-14 >/dev/null || { echo "clang++-14 is not installed: fuzzing skipped"; exit 77; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
if ! cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
    grep -E "error|undefined reference" "$build/build.log" | head -n 20
    echo "the fuzz targets did not build, see $build/build.log"
    exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LC_ALL=C TZ=Europe/Berlin
status=0
total=0
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/artifacts"
    log="$build/$target.log"
    # The data file's readers go through it in 16 KiB pieces: their inputs must reach past one.
    case $target in fuzz_ini | fuzz_checkscan) max_len=65536 ;; *) max_len=8192 ;; esac
    if "$build/$target" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$build/corpus/$target" "$here/corpus/${target#fuzz_}" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        total=$((total + ${runs:-0}))
        echo "$target: ${runs:-?} runs in ${seconds} s, clean"
    else
        status=1
        echo "$target: FAILED, see $log"
        grep -E "ERROR|invariant broken|SUMMARY|Test unit written" "$log" | head -n 20 || true
    fi
done
echo "total: $total runs"
exit $status
