// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/application.h"

#include <QCoreApplication>
#include <QDir>

// Supplies the build-time application id and a data folder relative to the program's own: /usr/bin
// gives /usr/share/pelmora.
QString applicationId() { return QStringLiteral(PELMORA_APP_ID); }

QString installedDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pelmora"));
}
