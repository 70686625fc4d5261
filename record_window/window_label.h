// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record window's labels, named for the tests and for readers.

class QLabel;
class QWidget;

// A label; a font of its own is given in points, so that it grows with the screen's logical dpi
// as the window's font does (16.5 points are 22 pixels at 100 %).
QLabel *windowLabel(QWidget *parent, const char *name, double pointSize = 0, bool bold = false);
