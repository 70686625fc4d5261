// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A window's size laid out at 100 % (96 logical dpi), on a desktop scaled otherwise. At 125 % and
// 150 % the desktop's scale reaches a window as its screen's logical dpi (see
// ScreenScaling::takeWholeDeviceRatios), by which the size grows as the drill window grows
// itself; at 200 % and 300 % Qt doubles or triples it itself.

#include <QSize>

class QScreen;

QSize sizeOnScreen(const QScreen &screen, QSize sizeAt100);
