// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Who the program is to the desktop, and where an installed program keeps its files.

#include <QString>

// The title of the error box and the name the program gives itself.
inline const QString ApplicationTitle = QStringLiteral("Pelmora");

// The id by which the desktop knows the program: its menu entry, metainfo, icons and the app id of
// its windows.
QString applicationId();

// <prefix>/share/pelmora, beside the installed program's bin/.
QString installedDataFolder();
