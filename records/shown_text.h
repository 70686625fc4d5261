// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Text from outside (a file's line, a server's message, a name) as a message may show it: a
// control character is written out ("\x1b", "\u202e"), never sent to a terminal or a label as it
// is, where it could move the cursor, retitle the window or hide what follows.

#include <QString>

namespace records {

QString escapedControls(const QString &text);

} // namespace records
