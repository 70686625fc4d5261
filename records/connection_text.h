// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class's connection string as messages may show it: a password in it, in any of the forms
// libpq reads (password=…, quoted or with backslashes, a URI's user:password@ or ?password=), is
// masked. Apart from the SQL driver, so that the program's start can refuse one on the command
// line, where every user of the computer sees it (ps).

#include <QString>

namespace records {

QString maskedPasswords(const QString &connection);
bool holdsPassword(const QString &connection);
// The connection string with every password taken out, for a connection made with another
// login's own password: libpq would take the string's before the one handed to it.
QString withoutPasswords(const QString &connection);

} // namespace records
