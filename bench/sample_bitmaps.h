// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Bitmap files made for the decoding benchmark, laid out as painting programs write them:
// a 40-byte info header, a colour table where the pixels need one, rows from the bottom up.

#include <QByteArray>

// 1024 x 1024 pixels, 24 bits per pixel, bottom-up: smooth gradients.
QByteArray makeTrueColourBitmap();

// 1024 x 1024 pixels, 8 bits per pixel with a 16-colour table, RLE8-compressed: bands and rings
// of one colour (encoded runs) broken by speckled stretches (absolute runs).
QByteArray makeRle8Bitmap();
