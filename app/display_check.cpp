// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/display_check.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

bool displayFound()
{
    // QT_QPA_PLATFORM chooses the platform itself (offscreen, vnc, ...): Qt's affair then.
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

int reportMissingDisplay()
{
    if (displayFound())
        return 0;
    std::fputs("Pelmora needs a graphical desktop: no display found"
               " / Pelmora をうごかすには画面（グラフィカルなデスクトップ）がひつようです。\n",
               stderr);
    return 1;
}
