// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether this program was built with AddressSanitizer (-DPELMORA_SANITIZE=ON, GCC or clang).
// It changes what memory figures mean: freed blocks stay in quarantine (up to 256 MiB) and every
// allocation gets a shadow, so the resident memory no longer tells how much we use.

#if defined(__SANITIZE_ADDRESS__)
#define PELMORA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMORA_UNDER_ASAN 1
#endif
#endif

#ifdef PELMORA_UNDER_ASAN
#include <cstddef>
// The sanitizer allocator's count of bytes handed out, without its quarantine of freed blocks.
// Declared here: GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
