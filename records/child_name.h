// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A child's name as the records keep and compare it: in Unicode's composed form (NFC), so that
// がく typed on one computer and がく from another's input method (か + the voicing mark) are one
// child; and its length in characters, not in UTF-16 units (𠮷 is one character).

#include <QString>

namespace records {

inline constexpr int MaxNameLength = 40;

QString normalName(const QString &name); // composed, and without the spaces around it
qsizetype nameLength(const QString &name); // in characters (code points)

} // namespace records
