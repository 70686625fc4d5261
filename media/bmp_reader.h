// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Our reader of Windows bitmap (BMP) files.

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace media {

// Decodes the bytes of a whole .bmp file. An empty input gives a null (0 x 0) image.
// Throws EReadError or EInvalidGraphic with the messages the picture box shows.
QImage decodeBitmap(QByteArrayView bytes);

// Loads the picture file by name, as given, from the current directory: the extension is checked
// first (EInvalidGraphic), then the file is opened (EFOpenError), then read (decodeBitmap).
QImage loadPicture(const QString &fileName);

} // namespace media
