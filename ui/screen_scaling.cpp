// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/screen_scaling.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (a, b, c positive).
int mulDivRounded(int a, int b, int c) { return (2 * a * b + c) / (2 * c); }

} // namespace

ScreenScaling::ScreenScaling(int logicalDpi)
    : m_dpi(logicalDpi > 0 ? logicalDpi : DesignDpi)
    , m_fontHeight(mulDivRounded(DesignFontHeight, m_dpi, DesignDpi))
{
}

int ScreenScaling::scaled(int x) const { return mulDivRounded(x, m_fontHeight, DesignFontHeight); }

QRect ScreenScaling::scaled(const QRect &designRect) const
{
    const int left = scaled(designRect.x());
    const int top = scaled(designRect.y());
    const int right = scaled(designRect.x() + designRect.width());
    const int bottom = scaled(designRect.y() + designRect.height());
    return QRect(left, top, right - left, bottom - top);
}

int ScreenScaling::scaledPoints(int points) const
{
    return isScaled() ? mulDivRounded(points, m_fontHeight, DesignFontHeight) : points;
}

int ScreenScaling::pixelsOfPoints(int points) const { return mulDivRounded(points, m_dpi, 72); }
