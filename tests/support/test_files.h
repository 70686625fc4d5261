// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Files the tests write for the program to read, and the memory a test's reading took.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/resource.h>

// Writes the bytes as the whole file; false when it cannot be written whole.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The process's peak resident memory so far: what it grows by tells that a file was read whole.
inline qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
