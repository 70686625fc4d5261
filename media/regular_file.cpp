// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "media/regular_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

// Ties a POSIX descriptor to one owner that closes it. The type and size come from the open
// descriptor, not the name, so a file swapped in under that name cannot slip past the check. That
// size then bounds each read, even if the file grows later.
std::optional<RegularFile> RegularFile::open(const QString &fileName)
{
    const int descriptor =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return RegularFile(descriptor, qint64(status.st_size));
}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : m_descriptor(other.m_descriptor), m_size(other.m_size)
{
    // The destructor skips -1, so the descriptor is closed once, by its new owner.
    other.m_descriptor = -1;
}

RegularFile::~RegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

std::optional<QByteArray> RegularFile::readAt(qint64 offset, qint64 count) const
{
    // Of 100 bytes, offset 90 and count 20 leave 10; offset 100 or more leaves 0. A negative count
    // would break clamp's precondition.
    count = std::clamp<qint64>(m_size - offset, 0, count);
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::pread(m_descriptor, bytes.data() + done, size_t(count - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break; // the file was cut short since it was opened
        done += got;
    }
    // Drops the uninitialized tail after an early end.
    bytes.truncate(done);
    return bytes;
}

std::optional<QByteArray> readRegularFile(const QString &fileName, qint64 maxBytes)
{
    const std::optional<RegularFile> file = RegularFile::open(fileName);
    if (!file || file->size() > maxBytes)
        return std::nullopt;
    return file->readAt(0, file->size());
}

} // namespace media
