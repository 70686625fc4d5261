# shellcheck shell=bash

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The sanitizers' options for the sanitizer and fuzz builds; sourced by check-robustness.sh and
# fuzz.sh. UBSan stops at its first report; known library leaks are suppressed by
# scripts/lsan-suppressions.txt (library frames only).
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
LSAN_OPTIONS=suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan-suppressions.txt:print_suppressions=0
export LSAN_OPTIONS
