// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A media file opened for reading only if it is a regular file. It is opened without blocking,
// so a FIFO with no writer cannot hold the window, and then checked: a FIFO, a device (a link to
// /dev/zero), a socket or a folder under the media file's name is refused like a missing file.
// Its size is known before anything is read, and it is read in pieces at given offsets.

#include <QByteArray>
#include <QString>

#include <optional>

namespace media {

class RegularFile {
public:
    // Empty when the name cannot be opened for reading or is not a regular file.
    static std::optional<RegularFile> open(const QString &fileName);

    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&) = delete;
    RegularFile(const RegularFile &) = delete;
    ~RegularFile();

    qint64 size() const { return m_size; }

    // The bytes from offset on, count of them or fewer where the file ends first; nothing when
    // the system fails to read (an empty array is the end of the file).
    std::optional<QByteArray> readAt(qint64 offset, qint64 count) const;

private:
    RegularFile(int descriptor, qint64 size) : m_descriptor(descriptor), m_size(size) {}
    int m_descriptor;
    qint64 m_size;
};

// The whole file, or nothing when it cannot be opened, is not a regular file, is larger than
// maxBytes or cannot be read.
std::optional<QByteArray> readRegularFile(const QString &fileName, qint64 maxBytes);

} // namespace media
