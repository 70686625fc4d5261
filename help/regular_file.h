// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading a file that may be anything: a FIFO, a device or a file of gigabytes under a harmless
// name. It is opened without blocking, and only a regular file no larger than the limit is read.

#include <QByteArray>
#include <QString>

#include <optional>

// The whole file, or nothing when it cannot be opened, is not a regular file or is larger than
// maxBytes.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes);
