// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which class database the records go to: the --class-db option's value, or else "database=" under
// [class] in pelmora.conf, the user's (~/.config/pelmora/pelmora.conf) before the system's
// (/etc/xdg/pelmora/pelmora.conf, where an administrator sets every computer of a school at once).
// Read only when records are kept: a plain start reads no configuration.

#include <QString>

namespace records {

// Empty: no class, this computer's own record file.
QString classDatabase(const QString &option);

} // namespace records
