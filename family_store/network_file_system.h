// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether a folder is on a network file system (NFS, SMB/CIFS, or FUSE, which sshfs and many
// network mounts use), where SQLite's WAL mode does not work and a file's sync may not reach a
// disk of this computer. Asked of statfs(2), which a test can stand in for.

#include <QString>

#include <optional>

struct statfs;

namespace records {

using StatfsFunction = int (*)(const char *path, struct statfs *result);

// The kind of network file system the path (or, for one not made yet, the nearest folder above
// it that exists) is on, as "NFS", "SMB", "CIFS", "SMB2" or "FUSE"; nothing for a local one or
// where statfs cannot tell.
std::optional<QString> networkFileSystem(const QString &path, StatfsFunction statfsFunction = nullptr);

} // namespace records
