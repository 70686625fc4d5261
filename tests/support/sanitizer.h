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
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
// The sanitizer allocator's count of bytes handed out, without its quarantine of freed blocks.
// Declared here: GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
inline constexpr bool UnderAddressSanitizer = true;

// Keeps every shared object loaded now until the process ends. LeakSanitizer checks at exit and
// scans the globals of the modules loaded then: a block that a library unloaded before holds from
// its globals looks leaked, from "<unknown module>", which no suppression by file name can match.
// (Mesa's DRI driver is such a library: EGL unloads it when Qt's Wayland platform ends.) Kept
// loaded, a real leak is reported with its module's name.
inline void keepLoadedModulesUntilExit()
{
    std::vector<std::string> names;
    dl_iterate_phdr([](dl_phdr_info *info, std::size_t, void *found) {
        if (info->dlpi_name && *info->dlpi_name)
            static_cast<std::vector<std::string> *>(found)->emplace_back(info->dlpi_name);
        return 0;
    }, &names);
    for (const std::string &name : names) // outside the iteration, which holds the loader's lock
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
inline constexpr bool UnderAddressSanitizer = false;
inline void keepLoadedModulesUntilExit() {}
#endif
