#!/usr/bin/env bash
# scripts/ctest-retry on a small suite of its own: a test that fails once is
# named on the last line and the run passes; one that always fails ends the
# run with status 1, also named on the last line.
set -euo pipefail
retry=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src"
cat >"$scratch/src/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.16)
project(retry NONE)
enable_testing()
add_test(NAME steady COMMAND true)
# Fails the first time only: its mark stays for the second run.
add_test(NAME once COMMAND sh -c "[ -e once.mark ] || { touch once.mark; exit 1; }")
if(ALWAYS)
    add_test(NAME always COMMAND false)
endif()
END
fail() {
    echo "retry_test: $*" >&2
    exit 1
}
cmake -S "$scratch/src" -B "$scratch/once" >/dev/null
"$retry" "$scratch/once" >"$scratch/once.out" 2>&1 || fail "a test that passes again failed the run"
last=$(tail -n 1 "$scratch/once.out")
[[ $last == *"retried 1: once "* ]] || fail "the last line does not name the retry: $last"

cmake -S "$scratch/src" -B "$scratch/always" -DALWAYS=ON >/dev/null
status=0
"$retry" "$scratch/always" >"$scratch/always.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a test that fails twice gave status $status"
last=$(tail -n 1 "$scratch/always.out")
[[ $last == *"failed twice: "*always* ]] || fail "the last line does not name the failure: $last"
[[ $last != *steady* ]] || fail "a test that passed is named: $last"

cmake -S "$scratch/src" -B "$scratch/clean" >/dev/null
touch "$scratch/clean/once.mark"
"$retry" "$scratch/clean" >"$scratch/clean.out" 2>&1 || fail "a clean run failed"
[[ $(tail -n 1 "$scratch/clean.out") == *"none retried" ]] || fail "a clean run names retries"
echo "ctest-retry checked"
