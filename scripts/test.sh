#!/usr/bin/env bash
# Installs what is needed, checks the house style, builds twice (normal; AddressSanitizer +
# UndefinedBehaviorSanitizer) and runs every test in both, then fuzzes the settings reader and
# runs the device tests under ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

bash scripts/setup.sh test

# First, so that a style slip fails in seconds rather than after the builds. The committed files
# where git knows the tree; else every C++ file outside the build folders.
echo "== house style (clang-format, .clang-format)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h'
else
  find . \( -path ./.git -o -path './build*' -o -path ./out \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 -r clang-format --dry-run --Werror

# A path inside a sanitizer's option string, quoted: the runtime splits those strings at spaces,
# commas and colons, which a checkout's path may hold.
sanitizer_path() {
  case $1 in
  *\'*) printf '"%s"' "$1" ;;
  *) printf "'%s'" "$1" ;;
  esac
}

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
(cd build && ctest -j"$JOBS" --timeout 600 --no-tests=error)

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=address -DVELMORA_BUILD_TESTS=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
LSAN_OPTIONS="suppressions=$(sanitizer_path "$ROOT/tests/lsan.supp"):print_suppressions=0"
export LSAN_OPTIONS
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest -j"$JOBS" --timeout 900 --no-tests=error)

echo "== settings-file reader under libFuzzer + AddressSanitizer (45 s)"
# Debian's clang runtime starts the symbolizer of its own version, /usr/bin/llvm-symbolizer-N
# (package llvm-N); without it a finding's stack is bare addresses.
clang_major=$(clang -dumpversion)
clang_major=${clang_major%%.*}
SYMBOLIZER=/usr/bin/llvm-symbolizer-$clang_major
if [ ! -x "$SYMBOLIZER" ]; then
  echo "test: no $SYMBOLIZER (package llvm-$clang_major): a fuzz finding would show no readable stack" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DVELMORA_SANITIZE=fuzzer -DVELMORA_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$JOBS" --target fuzz_settings_reader
mkdir -p build-fuzz/corpus build-fuzz/findings
# Exits non-zero on a crash, a sanitizer report, a leak or a failed check; the input lands in findings/.
ASAN_SYMBOLIZER_PATH=$SYMBOLIZER \
  build-fuzz/tests/settings/fuzz/fuzz_settings_reader -max_total_time=45 -timeout=10 -max_len=12000 -print_final_stats=1 \
  -dict="$ROOT/tests/settings/fuzz/settings.dict" -artifact_prefix="$ROOT/build-fuzz/findings/" \
  "$ROOT/build-fuzz/corpus" "$ROOT/tests/settings/corpus"

echo "== ThreadSanitizer build: the device tests (reading threads)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=thread -DVELMORA_WERROR=ON >/dev/null
cmake --build build-tsan -j"$JOBS" --target device_tests
TSAN_OPTIONS="suppressions=$(sanitizer_path "$ROOT/tests/tsan.supp"):halt_on_error=1:second_deadlock_stack=1"
export TSAN_OPTIONS
(cd build-tsan && ctest -L device -j"$JOBS" --timeout 900 --no-tests=error)
