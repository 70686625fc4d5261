// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Fitting the window's fixed layout, drawn for a screen of 120 logical pixels per inch, to the
// screen it runs on. The ratio is the window font's character height over its height at 120.

#include <QRect>

class ScreenScaling {
public:
    static constexpr int DesignDpi = 120;
    static constexpr int DesignFontHeight = 15; // the window font's characters at 120 dpi

    // Has Qt take only the whole part of the desktop's scale as its device pixel ratio and hand
    // the rest to the window as its logical resolution. Call before the QApplication is made.
    static void takeWholeDeviceRatios();

    explicit ScreenScaling(int logicalDpi);

    int logicalDpi() const { return m_dpi; }
    // The window font's character height on this screen (M).
    int fontHeight() const { return m_fontHeight; }
    bool isScaled() const { return m_fontHeight != DesignFontHeight; }

    int scaled(int x) const;
    // Left/top and right/bottom edges scaled alike; the size is the difference of the edges.
    QRect scaled(const QRect &designRect) const;
    // The character height on this screen of a control's own font, drawn with the given
    // character height at 120 dpi.
    int ownFontHeight(int designPixels) const;

private:
    int m_dpi;
    int m_fontHeight;
};
