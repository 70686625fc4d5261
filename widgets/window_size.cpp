// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/window_size.h"

#include <QScreen>

// Scales width and height alike, by the screen's vertical logical dpi.
QSize sizeOnScreen(const QScreen &screen, QSize sizeAt100)
{
    constexpr double DpiAt100 = 96;
    // Rounded only at the end: 401 at 120 dpi gives 501.25, so 501.
    return (QSizeF(sizeAt100) * (screen.logicalDotsPerInchY() / DpiAt100)).toSize();
}
