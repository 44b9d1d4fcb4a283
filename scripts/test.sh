#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test with CTest under the users'
# locale, cs_CZ.UTF-8.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The users' locale, with its decimal comma: every test program takes it
# (tests/TestMain.cpp). A test that needs another locale sets it itself.
export LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ\.utf-\?8'; then
  echo "The locale cs_CZ.UTF-8 is missing (scripts/install-deps.sh generates it)." >&2
  exit 1
fi
cd build/asan
ctest --output-on-failure -j "${GARVEL_JOBS:-2}" "$@"
