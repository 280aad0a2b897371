#!/usr/bin/env bash
# Succeeds when clang++ can build the sanitizer build and the fuzzers (AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer); otherwise says why on stdout and fails, so that a
# make step can be skipped with that message.
set -u
cxx="${1:-clang++}"
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "$cxx is not installed"
  exit 1
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=address,undefined,fuzzer "$probe/p.cpp" -o "$probe/p" >"$probe/log" 2>&1; then
  echo "$cxx cannot link with -fsanitize=address,undefined,fuzzer (is libclang-rt-dev installed?)"
  exit 1
fi
