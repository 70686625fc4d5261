// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/media_folder.h"

#include "drill/drill_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList mediaFileNames()
{
    return {QString::fromUtf8(StartPicture), QString::fromUtf8(RewardPicture), QString::fromUtf8(RewardSound),
            QString::fromUtf8(HelpFile)};
}

bool holdsMediaFiles(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : mediaFileNames()) {
        // A name that is there at all counts, even as a folder or unreadable: reading it then
        // gives its error, as in any media folder.
        if (QFileInfo::exists(dir.filePath(name)))
            return true;
    }
    return false;
}

void enterMediaFolder(const QString &dataFolder)
{
    if (!holdsMediaFiles(QDir::currentPath()) && holdsMediaFiles(dataFolder))
        QDir::setCurrent(dataFolder);
}
