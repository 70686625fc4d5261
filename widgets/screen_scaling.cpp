// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/screen_scaling.h"

#include <QGuiApplication>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (a, b, c positive).
int mulDivRounded(int a, int b, int c) { return (2 * a * b + c) / (2 * c); }

constexpr int PointsPerInch = 72;

} // namespace

// A desktop sets its scale as a resolution (on X11 Xft.dpi, 96 being 100 %). Qt would turn all
// of it into a device pixel ratio over a 96-dpi window, so that at 125 % the window lays itself
// out for 96 dpi and Qt stretches the result by 1.25. Instead the ratio is rounded down to a
// whole number and the remainder reaches the window as its logical resolution, to which it
// fits itself by the rule of this class:
//   Xft.dpi  96 -> ratio 1,  96 dpi      Xft.dpi 192 -> ratio 2,  96 dpi
//   Xft.dpi 120 -> ratio 1, 120 dpi      Xft.dpi 240 -> ratio 2, 120 dpi
//   Xft.dpi 144 -> ratio 1, 144 dpi      Xft.dpi 288 -> ratio 3,  96 dpi
// So at 125 % nothing is scaled, text is always laid out at its own size and never stretched,
// and whole ratios (200 %, 300 %, a Wayland output scale) stay as they are. The environment's
// QT_SCALE_FACTOR_ROUNDING_POLICY still overrides this.
void ScreenScaling::takeWholeDeviceRatios()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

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

// A font of its own is kept in whole points: its character height becomes points on this
// screen, the points are scaled by M / 15 to the nearest whole point, and the points become
// pixels again on this screen. The height thus grows with the resolution, not its square
// (27 pixels at 120 dpi: 20 pt and then 16 pt, 21 pixels at 96 dpi; 10 pt, 16 pt, 43 pixels at
// 192 dpi). Unscaled, the font keeps its height exactly.
int ScreenScaling::ownFontHeight(int designPixels) const
{
    if (!isScaled())
        return designPixels;
    const int points = mulDivRounded(designPixels, PointsPerInch, m_dpi);
    const int scaledPoints = mulDivRounded(points, m_fontHeight, DesignFontHeight);
    return mulDivRounded(scaledPoints, m_dpi, PointsPerInch);
}
