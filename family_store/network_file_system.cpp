// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "family_store/network_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace records {

namespace {

// Matches the type number statfs reports for a path against a short table of network kinds;
// RecordStore chooses its journal mode by the answer.
struct NetworkKind {
    unsigned long magic; // statfs's f_type (linux/magic.h and the file systems' own sources)
    const char *name;
};
constexpr NetworkKind NetworkKinds[] = {
    {0x6969, "NFS"}, {0x517B, "SMB"}, {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"}, {0x65735546, "FUSE"},
};

} // namespace

std::optional<QString> networkFileSystem(const QString &path, StatfsFunction statfsFunction)
{
    if (!statfsFunction)
        statfsFunction = ::statfs;
    QString existing = QFileInfo(path).absoluteFilePath();
    // statfs fails on a missing path: with only /mnt/a made, /mnt/a/b/records.sqlite is judged by
    // /mnt/a. The root is its own parent, so the climb must stop there.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    struct statfs result {};
    // A failure reads as local, so RecordStore then asks for WAL.
    if (statfsFunction(QFile::encodeName(existing).constData(), &result) != 0)
        return std::nullopt;
    // Where f_type is a signed 32-bit number, 0xFF534D42 arrives negative; the cast lets it match.
    for (const NetworkKind &kind : NetworkKinds)
        if (static_cast<unsigned long>(result.f_type) == kind.magic)
            return QString::fromLatin1(kind.name);
    return std::nullopt;
}

} // namespace records
